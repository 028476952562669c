// SPDX-License-Identifier: MIT
#include "qt/station_window.h"

#include "files/firmware_file.h"
#include "qt/strings.h"
#include "upload/board_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace trevanic::qt {

namespace {

// The slot folder is looked at this often: a board starts well within a second of appearing.
constexpr int kPollMilliseconds = 100;

// Quiet gives an invalid colour, which ShowSlots turns into the table's default brush.
QColor ToneColour(SlotTone tone) {
    switch (tone) {
    case SlotTone::Busy:
        return QColor(0x1f, 0x4e, 0xa8);
    case SlotTone::Good:
        return QColor(0x1b, 0x7a, 0x2b);
    case SlotTone::Bad:
        return QColor(0xb0, 0x1c, 0x1c);
    case SlotTone::Quiet:
        break;
    }
    return QColor();
}

} // namespace

// Ids come from a counter that only grows, so an id is never handed out twice; timers_ owns each
// timer until it fires or is cancelled.
int QtStationTimers::After(std::chrono::milliseconds delay, std::function<void()> handler) {
    const int id = next_++;
    auto timer = std::make_unique<QTimer>(this);
    timer->setSingleShot(true);
    connect(timer.get(), &QTimer::timeout, this, [this, id, handler = std::move(handler)] {
        // The handler may arm new timers; this one goes once it has run.
        const auto done = timers_.find(id);
        // The timer leaves the map before the handler runs, so a handler that cancels its own id
        // finds nothing, and the timer whose signal is running is deleted later by the event loop,
        // not inside its own timeout.
        std::unique_ptr<QTimer> keep = done != timers_.end() ? std::move(done->second) : nullptr;
        timers_.erase(id);
        handler();
        if (keep)
            keep.release()->deleteLater();
    });
    timer->start(delay);
    // Starting before storing is harmless: the timeout runs only from the event loop, by which
    // time the id is in the map.
    timers_[id] = std::move(timer);
    return id;
}

// Erasing destroys the QTimer, which stops it, so its handler never runs; an unknown or already
// fired id erases nothing.
void QtStationTimers::Cancel(int timer) {
    timers_.erase(timer);
}

StationWindow::StationWindow(const StationShell& shell, std::string recordsFolder)
    : board_(new QComboBox), file_(new QLineEdit), verify_(new QCheckBox(QStringLiteral("&Verify"))),
      job_(new QLabel), slots_(new QTableWidget(0, 3)), counters_(new QLabel), problem_(new QLabel),
      startStop_(new QPushButton), choose_(new QPushButton(QStringLiteral("&Browse..."))),
      presenter_(*this, shell, std::move(recordsFolder)) {
    setObjectName(QStringLiteral("StationWindow"));
    setWindowTitle(QStringLiteral("Trevanic Station"));
    // The boards are listed in the table's order, so the index Input passes on is a position in
    // Boards().
    for (const auto& board : Boards())
        board_->addItem(ToQString(board.listText));
    board_->setAccessibleName(QStringLiteral("Board"));
    file_->setAccessibleName(QStringLiteral("Firmware file"));
    verify_->setChecked(true);
    job_->setObjectName(QStringLiteral("Job"));
    slots_->setObjectName(QStringLiteral("Slots"));
    slots_->setAccessibleName(QStringLiteral("Slots"));
    slots_->setHorizontalHeaderLabels(
        {QStringLiteral("Slot"), QStringLiteral("Port"), QStringLiteral("State")});
    slots_->horizontalHeader()->setStretchLastSection(true);
    slots_->verticalHeader()->hide();
    slots_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The slots and counters are shown 1.6 times the default size, e.g. 10 points become 16.
    QFont large = slots_->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    slots_->setFont(large);
    counters_->setObjectName(QStringLiteral("Counters"));
    counters_->setFont(large);
    problem_->setObjectName(QStringLiteral("Problem"));
    problem_->setWordWrap(true);
    startStop_->setObjectName(QStringLiteral("StartStop"));
    auto* openRecords = new QPushButton(QStringLiteral("Open &records folder"));

    auto* jobRow = new QHBoxLayout;
    jobRow->addWidget(board_);
    jobRow->addWidget(file_, 1);
    jobRow->addWidget(choose_);
    jobRow->addWidget(verify_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(counters_, 1);
    buttons->addWidget(openRecords);
    buttons->addWidget(startStop_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(jobRow);
    layout->addWidget(job_);
    layout->addWidget(slots_, 1);
    layout->addWidget(problem_);
    layout->addLayout(buttons);
    resize(760, 420);

    // Every edit of board, file or verify goes through JobEdited, so the presenter always gets the
    // whole job.
    connect(board_, &QComboBox::currentIndexChanged, this, [this] { JobEdited(); });
    connect(file_, &QLineEdit::textChanged, this, [this] { JobEdited(); });
    connect(verify_, &QCheckBox::toggled, this, [this] { JobEdited(); });
    connect(choose_, &QPushButton::clicked, this, [this] { ChooseFile(); });
    connect(startStop_, &QPushButton::clicked, this, [this] { presenter_.StartOrStop(Input()); });
    connect(openRecords, &QPushButton::clicked, this, [this] { OpenRecordsFolder(); });
    // The presenter is asked to look at the slots every poll, whether or not a run is under way.
    connect(&poll_, &QTimer::timeout, this, [this] { presenter_.SlotsChanged(); });
    poll_.start(kPollMilliseconds);
    // Hands the presenter the starting job, Verify checked, before any edit.
    JobEdited();
}

StationJobInput StationWindow::Input() const {
    const QFileInfo file(file_->text());
    const int board = board_->currentIndex();
    // An empty field gives an empty file name; the folder and the start address are taken from
    // QFileInfo as it stands.
    return {board, file.absolutePath().toStdString(),
            file_->text().isEmpty() ? "" : file.fileName().toStdString(),
            std::string(DefaultStartAddress(file.fileName().toStdString())), verify_->isChecked()};
}

void StationWindow::SetFile(const std::string& path) {
    file_->setText(ToQString(path));
}

void StationWindow::JobEdited() {
    presenter_.JobChanged(Input());
}

void StationWindow::ChooseFile() {
    // The dialog opens at the field's text; a chosen file sets the text, which reaches the
    // presenter through textChanged.
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Firmware file"), file_->text());
    if (!chosen.isEmpty())
        file_->setText(chosen);
}

void StationWindow::OpenRecordsFolder() {
    // The folder is made first, with any missing parents, so there is a folder for the desktop to
    // open.
    QDir().mkpath(ToQString(presenter_.RecordsFolderPath()));
    QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(presenter_.RecordsFolderPath())));
}

void StationWindow::ShowJob(const std::string& text) {
    job_->setText(ToQString(text));
}

void StationWindow::ShowSlots(const std::vector<SlotRow>& rows) {
    // Setting the row count grows or shrinks the table to the rows given; the items of rows that
    // stay are reused, and only missing ones are made.
    slots_->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const SlotRow& slot = rows[static_cast<std::size_t>(row)];
        const QStringList cells = {ToQString(slot.name), ToQString(slot.port), ToQString(slot.state)};
        for (int column = 0; column < 3; ++column) {
            auto* item = slots_->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                slots_->setItem(row, column, item);
            }
            item->setText(cells[column]);
        }
        const QColor colour = ToneColour(slot.tone);
        // Only the State column takes the tone's colour.
        slots_->item(row, 2)->setForeground(colour.isValid() ? QBrush(colour) : QBrush());
    }
}

void StationWindow::ShowCounters(const std::string& text) {
    counters_->setText(ToQString(text));
}

void StationWindow::ShowRunning(bool running) {
    startStop_->setText(running ? QStringLiteral("&Stop") : QStringLiteral("&Start"));
    // The job's controls stay locked while a run is under way; starting clears the last problem,
    // stopping keeps it shown.
    for (QWidget* control : std::initializer_list<QWidget*>{board_, file_, verify_, choose_})
        control->setEnabled(!running);
    if (running)
        problem_->clear();
}

// The problem stays until replaced or until the next run starts.
void StationWindow::ShowProblem(const std::string& text) {
    problem_->setText(ToQString(text));
}

} // namespace trevanic::qt
