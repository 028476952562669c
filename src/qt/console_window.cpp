// SPDX-License-Identifier: MIT
#include "qt/console_window.h"

#include "qt/screen_place.h"
#include "qt/terminal_view.h"
#include "ui/console_texts.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace trevanic::qt {

namespace {

// The size asked for when the screen has room; PlaceOnScreen shrinks it to the available area.
constexpr QSize kPreferredSize(720, 440);
// As small as it may get to stand beside the main window rather than over it.
constexpr QSize kLeastSize(400, 280);

// Takes the length from the view, so the text need not end in a null and may hold embedded nulls.
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Each button gets an object name so it can be found by name, and auto-default is off so it never
// takes Return as the window's default.
QPushButton* Button(const char* name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

namespace {

// A screen reader is to announce the console as the window it is, not as a filler.
QAccessibleInterface* ConsoleAccessible(const QString&, QObject* object) {
    // Qt asks each installed factory about every object; nullptr for all but the top-level widget
    // named "Console" leaves the rest to Qt's own interfaces.
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->isWindow() && widget->objectName() == "Console")
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

ConsoleWindow::ConsoleWindow(ConsoleEvents& events, QWidget* parent)
    : QWidget(parent, Qt::Window), events_(events) {
    // A function-local static runs the lambda once per process, so the factory is installed once
    // however many consoles are built.
    static const bool announcedAsWindow = [] {
        QAccessible::installFactory(&ConsoleAccessible);
        return true;
    }();
    (void)announcedAsWindow;
    setObjectName("Console");
    setAccessibleName("Upload log");
    setAttribute(Qt::WA_QuitOnClose, false); // the program ends with its main window
    CreateControls();
    resize(kPreferredSize);
}

void ConsoleWindow::CreateControls() {
    stage_ = new QLabel(this);
    stage_->setObjectName("Stage");
    progress_ = new QProgressBar(this);
    progress_->setObjectName("Progress");
    progress_->setTextVisible(false);
    progress_->setAccessibleName("Upload progress");
    terminal_ = new TerminalView(this);
    terminal_->setAccessibleName("Tool output");
    verify_ = new QCheckBox(FromUtf8(kConsoleVerifyCaption), this);
    verify_->setObjectName("Verify");
    verify_->setToolTip(FromUtf8(kConsoleVerifyTooltip));
    copy_ = Button("Copy", FromUtf8(kConsoleCopyCaption), this);
    save_ = Button("SaveLog", FromUtf8(kConsoleSaveLogCaption), this);
    stopOrClose_ = Button("StopOrClose", FromUtf8(kConsoleCloseCaption), this);

    auto* stageRow = new QHBoxLayout;
    stageRow->addWidget(stage_);
    // Stretch 1 lets the progress bar fill the row beside the stage caption.
    stageRow->addWidget(progress_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(verify_);
    // The stretch pushes the three buttons to the right edge and leaves Verify on the left.
    buttons->addStretch(1);
    buttons->addWidget(copy_);
    buttons->addWidget(save_);
    buttons->addWidget(stopOrClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(stageRow);
    // The log takes all spare height; the monitor row and the button row keep their natural
    // heights.
    layout->addWidget(terminal_, 1);
    layout->addLayout(CreateMonitorControls());
    layout->addLayout(buttons);

    // Each control only forwards to events_; the console decides nothing itself.
    connect(verify_, &QCheckBox::toggled, this, [this](bool checked) { events_.VerifyToggled(checked); });
    connect(copy_, &QPushButton::clicked, this, [this] { CopyLog(); });
    connect(save_, &QPushButton::clicked, this, [this] { AskWhereToSaveLog(); });
    connect(stopOrClose_, &QPushButton::clicked, this, [this] { events_.StopOrClosePressed(); });
}

QLayout* ConsoleWindow::CreateMonitorControls() {
    monitor_ = new QCheckBox(FromUtf8(kConsoleMonitorCaption), this);
    monitor_->setObjectName("Monitor");
    monitor_->setToolTip(FromUtf8(kConsoleMonitorTooltip));
    rate_ = new QComboBox(this);
    rate_->setObjectName("MonitorRate");
    auto* rateLabel = new QLabel(FromUtf8(kConsoleRateCaption), this);
    rateLabel->setBuddy(rate_);
    expect_ = new QLineEdit(this);
    expect_->setObjectName("ExpectText");
    expect_->setToolTip(FromUtf8(kConsoleExpectTooltip));
    auto* expectLabel = new QLabel(FromUtf8(kConsoleExpectCaption), this);
    expectLabel->setBuddy(expect_);
    expectTimeout_ = new QLineEdit(this);
    expectTimeout_->setObjectName("ExpectTimeout");
    // Wide enough for a text like "0000.0", plus 16 pixels for the frame and margins.
    expectTimeout_->setMaximumWidth(fontMetrics().horizontalAdvance("0000.0") + 16);
    auto* timeoutLabel = new QLabel(FromUtf8(kConsoleExpectTimeoutCaption), this);
    timeoutLabel->setBuddy(expectTimeout_);
    stopMonitor_ = Button("MonitorStop", FromUtf8(kConsoleStopCaption), this);
    reset_ = Button("Reset", FromUtf8(kConsoleResetCaption), this);
    reset_->setToolTip(FromUtf8(kConsoleResetTooltip));
    // Stop and Reset start disabled until the program reports that monitoring has begun.
    SetMonitoring(false);

    auto* row = new QHBoxLayout;
    row->addWidget(monitor_);
    row->addWidget(rateLabel);
    row->addWidget(rate_);
    row->addWidget(expectLabel);
    // Only the expected-text field grows with the window.
    row->addWidget(expect_, 1);
    row->addWidget(timeoutLabel);
    row->addWidget(expectTimeout_);
    row->addWidget(stopMonitor_);
    row->addWidget(reset_);

    connect(monitor_, &QCheckBox::toggled, this, [this](bool checked) { events_.MonitorToggled(checked); });
    // textActivated fires on the user's choice only, not on setCurrentText, so SetMonitorOptions
    // sends no rate event back.
    connect(rate_, &QComboBox::textActivated, this,
            [this](const QString& rate) { events_.MonitorRateChosen(rate.toStdString()); });
    // textEdited, unlike textChanged, is not emitted by setText, so the program's own values never
    // come back as user edits.
    connect(expect_, &QLineEdit::textEdited, this,
            [this](const QString& text) { events_.ExpectTextChanged(text.toStdString()); });
    connect(expectTimeout_, &QLineEdit::textEdited, this,
            [this](const QString& text) { events_.ExpectTimeoutChanged(text.toStdString()); });
    connect(stopMonitor_, &QPushButton::clicked, this, [this] { events_.MonitorStopPressed(); });
    connect(reset_, &QPushButton::clicked, this, [this] { events_.ResetPressed(); });
    return row;
}

// The main window keeps the focus: its upload button is the way to cancel.
void ConsoleWindow::Begin(const std::string& title, const std::string& logFileName) {
    // Clears the previous run's log and sets the bar to busy; an already visible window keeps its
    // place and is not activated again.
    terminal_->Clear();
    setWindowTitle(QString::fromStdString(title));
    logFileName_ = QString::fromStdString(logFileName);
    SetProgress("", -1);
    if (isVisible())
        return;
    PlaceOnScreen();
    // The flag is set before show(), when Qt reads it; Show() clears it again so that an explicit
    // request does activate the window.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
}

void ConsoleWindow::Show() {
    // Placed only when hidden, so a window the user has moved stays where it is.
    if (!isVisible())
        PlaceOnScreen();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    show();
    raise();
    activateWindow();
}

// Beside the main window, all of it inside the available area of that window's screen, at any
// scale.
void ConsoleWindow::PlaceOnScreen() {
    // With no owner set, the active window stands in; with neither, the primary screen is used and
    // the console is placed within its available area alone.
    const QWidget* main = owner_ ? owner_ : QApplication::activeWindow();
    QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Before its first show the frame is unknown: the title bar's height stands in for it.
    QSize frameExtra = frameGeometry().size() - geometry().size();
    if (frameExtra.isNull())
        frameExtra = QSize(0, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4);
    // Never below what its own controls need, or they would stand off the screen.
    const QSize least = kLeastSize.expandedTo(minimumSizeHint());
    // Example: with a least size of 400x280, 720x440 fits a 1280x700 area unchanged, but a 600x400
    // area cuts it to 600x400.
    const QSize preferred = kPreferredSize.expandedTo(least).boundedTo(area.size());
    // Both sizes include the frame so the whole outer window fits the area; the frame is taken off
    // again before resize, which sets the client size.
    const QRect place = PlaceBesideInside(main ? main->frameGeometry() : area, preferred + frameExtra,
                                          least + frameExtra, area);
    resize(place.size() - frameExtra);
    // move positions the frame's top-left corner, which is why the place is worked out on frame
    // sizes.
    move(place.topLeft());
}

void ConsoleWindow::AppendNote(const std::string& text) {
    terminal_->AppendNote(text);
}

void ConsoleWindow::AppendOutput(std::string_view chunk) {
    terminal_->AppendOutput(chunk);
}

void ConsoleWindow::SetProgress(const std::string& caption, int percent) {
    stage_->setText(FromUtf8(caption));
    // Any negative percent means busy; Begin passes -1, so each new run starts without a measure.
    if (percent < 0) {
        progress_->setRange(0, 0); // busy, without a measure
        return;
    }
    // The range is restored each time, since a busy call left it at 0 to 0.
    progress_->setRange(0, 100);
    progress_->setValue(percent);
}

void ConsoleWindow::SetStopOrCloseCaption(const std::string& caption) {
    stopOrClose_->setText(FromUtf8(caption));
}

void ConsoleWindow::SetVerifyChecked(bool checked) {
    const QSignalBlocker quiet(verify_); // the program's own setting, not the user's click
    verify_->setChecked(checked);
}

void ConsoleWindow::SetMonitorRates(const std::vector<std::string>& rates) {
    // Signals are blocked while the box is cleared and refilled; after the refill the first rate
    // is current until SetMonitorOptions picks another.
    const QSignalBlocker quiet(rate_);
    rate_->clear();
    for (const auto& rate : rates)
        rate_->addItem(FromUtf8(rate));
}

// The program's own settings, not the user's edits: no events go back.
void ConsoleWindow::SetMonitorOptions(const MonitorOptions& options) {
    // Only the checkbox needs blocking: its toggled signal fires on setChecked, while the rate box
    // and the text fields are wired to signals that programmatic changes do not emit.
    const QSignalBlocker quietMonitor(monitor_);
    monitor_->setChecked(options.enabled);
    // On a box that is not editable this selects the matching item; a rate with no entry in the
    // list leaves the choice unchanged.
    rate_->setCurrentText(QString::fromStdString(RateText(options.rate)));
    expect_->setText(FromUtf8(options.expectText));
    expectTimeout_->setText(QString::fromStdString(ExpectSecondsText(options.expectSeconds)));
}

void ConsoleWindow::SetMonitoring(bool monitoring) {
    // Stop and Reset are usable only while monitoring; the checkbox and the fields stay as they
    // are.
    stopMonitor_->setEnabled(monitoring);
    reset_->setEnabled(monitoring);
}

QString ConsoleWindow::LogText() const {
    return terminal_->toPlainText();
}

bool ConsoleWindow::SaveLogTo(const QString& path) const {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QString text = LogText();
    // A missing final newline is added, so an empty log saves as a single line break.
    if (!text.endsWith('\n'))
        text += '\n';
    file.write(text.toUtf8());
    // commit also reports any error from the earlier write, so its result is the one returned.
    return file.commit();
}

void ConsoleWindow::CopyLog() const {
    QGuiApplication::clipboard()->setText(LogText());
}

void ConsoleWindow::AskWhereToSaveLog() {
    // Starts in the last folder chosen this session, even when that save failed, or in the home
    // folder the first time, with the proposed log name filled in.
    const QString folder = lastSaveFolder_.isEmpty() ? QDir::homePath() : lastSaveFolder_;
    const QString path =
        QFileDialog::getSaveFileName(this, FromUtf8(kSaveLogDialogTitle), QDir(folder).filePath(logFileName_),
                                     "Log files (*.log);;Text files (*.txt);;All files (*)");
    // An empty path means the dialog was cancelled: nothing is saved and the remembered folder
    // stays as it was.
    if (path.isEmpty())
        return;
    lastSaveFolder_ = QFileInfo(path).absolutePath();
    if (!SaveLogTo(path))
        events_.LogSaveFailed(path.toStdString());
}

void ConsoleWindow::keyPressEvent(QKeyEvent* event) {
    // Escape goes to the events instead of Qt's default handling and is not passed on.
    if (event->key() == Qt::Key_Escape) {
        events_.EscapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ConsoleWindow::closeEvent(QCloseEvent* event) {
    // The close is always accepted; events_ is told of it but cannot keep the window open from
    // here.
    event->accept();
    events_.ConsoleClosed();
}

void LazyConsole::SetOwner(const QWidget* owner) {
    // Kept even before the window exists, so a window made later by Window() stands beside the
    // right owner.
    owner_ = owner;
    if (window_)
        window_->SetOwner(owner);
}

void LazyConsole::Begin(const std::string& title, const std::string& logFileName) {
    Window().Begin(title, logFileName);
}

void LazyConsole::SetVerifyChecked(bool checked) {
    // Stored first so that a window made later starts with it; an existing window is updated at
    // once.
    verifyChecked_ = checked;
    if (window_)
        window_->SetVerifyChecked(checked);
}

void LazyConsole::SetMonitorRates(const std::vector<std::string>& rates) {
    monitorRates_ = rates;
    if (window_)
        window_->SetMonitorRates(rates);
}

void LazyConsole::SetMonitorOptions(const MonitorOptions& options) {
    monitorOptions_ = options;
    if (window_)
        window_->SetMonitorOptions(options);
}

// The port is opened only after an upload, which has made the window.
void LazyConsole::SetMonitoring(bool monitoring) {
    // Not stored: unlike the other settings, a window made later starts with Stop and Reset
    // disabled.
    if (window_)
        window_->SetMonitoring(monitoring);
}

ConsoleWindow& LazyConsole::Window() {
    if (!window_) {
        // events_ is dereferenced here, so the constructor or SetEvents must have supplied it
        // before any call that makes the window.
        window_ = std::make_unique<ConsoleWindow>(*events_);
        window_->SetOwner(owner_);
        // The stored settings are replayed into the new window; each setter blocks or avoids the
        // signals it touches, so none of this reaches events_ as a user action.
        window_->SetVerifyChecked(verifyChecked_);
        window_->SetMonitorRates(monitorRates_);
        window_->SetMonitorOptions(monitorOptions_);
    }
    return *window_;
}

} // namespace trevanic::qt
