// SPDX-License-Identifier: MIT
#include "qt/form1.h"

#include "qt/colours.h"
#include "qt/console_window.h"
#include "qt/fonts.h"
#include "qt/form_about.h"
#include "qt/port_watcher.h"
#include "qt/screen_place.h"
#include "qt/screen_reader_tree.h"
#include "qt/strings.h"
#include "qt/twips.h"
#include "ui/control_texts.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QToolTip>

#include <optional>

namespace trevanic::qt {

namespace {

constexpr Qt::WindowFlags kFixedWindow = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                         Qt::MSWindowsFixedSizeDialogHint;

QRect TwipRect(int left, int top, int width, int height) {
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

template <typename Control> Control* Place(Control* control, const char* name, QRect geometry) {
    control->setObjectName(name);
    control->setGeometry(geometry);
    return control;
}

QGroupBox* Frame(QWidget* parent, const char* name, QRect geometry) {
    auto* frame = Place(new QGroupBox(parent), name, geometry);
    frame->setFont(SansSerifFont(8.25, true));
    return frame;
}

QComboBox* ComboBox(QWidget* parent, const char* name, QRect geometry) {
    auto* box = Place(new QComboBox(parent), name, geometry);
    box->setFont(SansSerifFont(8.25));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert); // typing never adds to the list
    box->setCompleter(nullptr);                // nor completes to an entry: the text is what was typed
    box->lineEdit()->setAcceptDrops(false);    // a dropped file is the window's, not text to insert
    return box;
}

QLineEdit* TextBox(QWidget* parent, const char* name, QRect geometry) {
    auto* box = Place(new QLineEdit(parent), name, geometry);
    box->setFont(SansSerifFont(8.25));
    box->setAcceptDrops(false); // a dropped file is the window's, not text to insert
    return box;
}

// A line from one twip point to another, vertical or horizontal, one pixel thick.
QFrame* Line(QWidget* parent, const char* name, QPoint from, QPoint to) {
    const QRect pixels(QPoint(Px(from.x()), Px(from.y())), QPoint(Px(to.x()), Px(to.y())));
    auto* line = Place(new QFrame(parent), name, pixels);
    line->setFrameShape(from.x() == to.x() ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    line->setAttribute(Qt::WA_TransparentForMouseEvents); // a press on a line is a press on the window
    HideFromScreenReaders(*line);                         // it only draws; a reader would say "separator"
    return line;
}

ScreenRect TwipRectOf(const QRect& pixels) {
    return {TwipsFromPixels(pixels.x()), TwipsFromPixels(pixels.y()), TwipsFromPixels(pixels.width()),
            TwipsFromPixels(pixels.height())};
}

void SetItems(QComboBox& box, const std::vector<std::string>& items) {
    box.clear();
    for (const std::string& item : items)
        box.addItem(QString::fromStdString(item));
}

// Focus that comes back from a drop-down list or from another application is not the user
// moving to the box; taking it as such would empty the port box under the user's choice.
bool IsFocusMove(const QFocusEvent& event) {
    return event.reason() != Qt::PopupFocusReason && event.reason() != Qt::ActiveWindowFocusReason;
}

// The file a drag brings: one local file, not a folder.
std::optional<std::string> DraggedFile(const QMimeData* data) {
    if (!data || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return std::nullopt;
    const QString path = data->urls().front().toLocalFile();
    if (QFileInfo(path).isDir())
        return std::nullopt;
    return path.toStdString();
}

void SetAccessibleName(QWidget& control, std::string_view name) {
    control.setAccessibleName(ToQString(name));
}

// Qt on Linux gives a combo box its text as its name, the way readers there expect, and leaves
// naming it to a label that points at it. Both boxes share one frame caption, so each gets a label
// of its own that is never shown.
void LabelForScreenReaders(QComboBox& box, std::string_view name) {
    SetAccessibleName(box, name);
    auto* label = new QLabel(ToQString(name), box.parentWidget());
    label->setBuddy(&box);
    label->hide();
    HideFromScreenReaders(*label); // reached through the box, not as a text of its own
}

} // namespace

Form1::Form1(const Form1Services& services, QWidget* parent)
    : QWidget(parent, kFixedWindow),
      presenter_(*this,
                 {services.settings, services.ports, services.dialog, services.runner, services.console,
                  services.system, services.tools, services.monitor},
                 services.applicationFolder, Platform::Posix) {
    services.console.SetEvents(presenter_);
    services.console.SetOwner(this);
    setObjectName("Form1");
    setFixedSize(Px(5325), Px(2190));
    setFont(SansSerifFont(8.25));
    setAcceptDrops(true);
    CreateControls();
    NameControlsForScreenReaders();
    SetTabOrder();
    ConnectEvents();
    presenter_.Load();
    combo2_->setFocus();
}

// The controls outlive the presenter by a moment, and losing the focus as they go makes them
// send events; those must reach nothing.
Form1::~Form1() {
    combo1_->removeEventFilter(this);
    combo1_->view()->removeEventFilter(this);
    combo2_->removeEventFilter(this);
    for (QObject* control : findChildren<QObject*>())
        control->disconnect(this);
}

void Form1::CreateControls() {
    frame1_ = Frame(this, "Frame1", TwipRect(120, 0, 5055, 735));
    combo2_ = ComboBox(frame1_, "Combo2", TwipRect(120, 240, 3615, 315));
    combo2_->setToolTip(ToQString(kBoardBoxTooltip));
    line1_ = Line(frame1_, "Line1", {3840, 240}, {3840, 600});
    combo1_ = ComboBox(frame1_, "Combo1", TwipRect(3960, 240, 975, 315));

    frame3_ = Frame(this, "Frame3", TwipRect(120, 720, 5055, 735));
    text4_ = TextBox(frame3_, "Text4", TwipRect(120, 240, 2775, 285));
    text4_->setToolTip(ToQString(kFileBoxTooltip));
    text1_ = TextBox(frame3_, "Text1", TwipRect(3000, 240, 735, 315));
    text1_->setAlignment(Qt::AlignCenter);
    line2_ = Line(frame3_, "Line2", {3840, 240}, {3840, 600});
    command3_ = Place(new QPushButton(frame3_), "Command3", TwipRect(3960, 240, 975, 330));
    command3_->setFont(SansSerifFont(8.25));
    command3_->setToolTip(ToQString(kBrowseButtonTooltip));

    label1_ = Place(new QLabel(this), "Label1", TwipRect(240, 1560, 2055, 375));
    label1_->setFont(SansSerifFont(12, true));
    label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label1_->setCursor(Qt::PointingHandCursor);
    SetStatusColour(kRed);
    command1_ = Place(new QPushButton(this), "Command1", TwipRect(4080, 1560, 975, 375));
    command1_->setAutoDefault(true); // Return on the focused button presses it, as Space does
    line6_ = Line(this, "Line6", {5160, 1560}, {5160, 2040});
    line5_ = Line(this, "Line5", {4560, 2040}, {5160, 2040});

    // A press on a control (frames and the label too) is the control's own, even one it does not
    // use, like a right click on a button.
    for (QWidget* control : findChildren<QWidget*>()) {
        if (!control->testAttribute(Qt::WA_TransparentForMouseEvents))
            control->setAttribute(Qt::WA_NoMousePropagation);
    }
}

void Form1::NameControlsForScreenReaders() {
    LabelForScreenReaders(*combo2_, kBoardBoxName);
    LabelForScreenReaders(*combo1_, kPortBoxName);
    SetAccessibleName(*text4_, kFileBoxName);
    SetAccessibleName(*text1_, kAddressBoxName);
    SetAccessibleName(*command3_, kBrowseButtonName);
    SetAccessibleName(*command1_, UploadButtonName(kUploadCaption));
    SetAccessibleName(*label1_, kStatusLabelName);
}

void Form1::SetTabOrder() {
    QWidget::setTabOrder(combo2_, combo1_);
    QWidget::setTabOrder(combo1_, text4_);
    QWidget::setTabOrder(text4_, text1_);
    QWidget::setTabOrder(text1_, command3_);
    QWidget::setTabOrder(command3_, command1_);
}

void Form1::ConnectEvents() {
    combo1_->installEventFilter(this);
    combo2_->installEventFilter(this);
    combo1_->view()->installEventFilter(this);
    connect(combo2_, &QComboBox::activated, this, [this] { Tell([this] { presenter_.BoardChosen(); }); });
    connect(command3_, &QPushButton::clicked, this, [this] { Tell([this] { presenter_.Browse(); }); });
    connect(command1_, &QPushButton::clicked, this, [this] { Tell([this] { presenter_.Upload(); }); });
    for (QLineEdit* box : {text4_, text1_})
        connect(box, &QLineEdit::returnPressed, this,
                [this] { Tell([this] { presenter_.EnterPressed(); }); });
    label1_->installEventFilter(this);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this), &QShortcut::activated, this,
            [this] { Tell([this] { presenter_.ShowLog(); }); });
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            [this] { Tell([this] { presenter_.HelpRequested(); }); });
}

void Form1::FollowPorts(PortWatcher& watcher) {
    connect(&watcher, &PortWatcher::Changed, this, [this] {
        portsChanged_ = true;
        RefreshPortsWhenFree();
    });
}

template <typename Handler> void Form1::Tell(Handler&& handler) {
    ++presenterCalls_;
    handler();
    --presenterCalls_;
    RefreshPortsWhenFree();
}

// Not while the user looks at the port list: rebuilding it would close it under the mouse.
void Form1::RefreshPortsWhenFree() {
    if (!portsChanged_ || presenterCalls_ > 0 || combo1_->view()->isVisible())
        return;
    portsChanged_ = false;
    Tell([this] { presenter_.PortsChanged(); });
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // A press on the status label is the label's: it opens the log, not the About window.
    if (watched == label1_ && event->type() == QEvent::MouseButtonPress) {
        Tell([this] { presenter_.ShowLog(); });
        return true;
    }
    const bool focusIn = event->type() == QEvent::FocusIn;
    if ((focusIn || event->type() == QEvent::FocusOut) && IsFocusMove(static_cast<QFocusEvent&>(*event))) {
        if (watched == combo1_)
            Tell([&] { focusIn ? presenter_.PortBoxFocusIn() : presenter_.PortBoxFocusOut(); });
        else if (watched == combo2_ && focusIn)
            Tell([this] { presenter_.BoardBoxFocusIn(); });
    }
    // The list closes before the box takes the entry chosen in it; the refresh comes after that.
    if (watched == combo1_->view() && event->type() == QEvent::Hide && portsChanged_)
        QMetaObject::invokeMethod(
            this, [this] { RefreshPortsWhenFree(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void Form1::mousePressEvent(QMouseEvent* event) {
    event->accept();
    Tell([this] { presenter_.WindowMousePressed(); });
}

void Form1::closeEvent(QCloseEvent* event) {
    Tell([this] { presenter_.Closing(); });
    event->accept();
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (presenter_.TakesDroppedFiles() && DraggedFile(event->mimeData()))
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
    const auto file = DraggedFile(event->mimeData());
    if (!file || !presenter_.TakesDroppedFiles())
        return;
    event->acceptProposedAction();
    Tell([&] { presenter_.FileDropped(*file); });
}

void Form1::SetWindowCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

float Form1::WindowTop() const {
    return TwipsFromPixels(pos().y());
}

float Form1::WindowLeft() const {
    return TwipsFromPixels(pos().x());
}

ScreenRect Form1::WindowFrame() const {
    return TwipRectOf(frameGeometry());
}

std::vector<ScreenRect> Form1::ScreenWorkAreas() const {
    std::vector<ScreenRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.push_back(TwipRectOf(screen->availableGeometry()));
    return areas;
}

void Form1::SetWindowTop(float twips) {
    move(x(), PixelsFromTwips(twips));
}

void Form1::SetWindowLeft(float twips) {
    move(PixelsFromTwips(twips), y());
}

void Form1::SetDeviceFrameCaption(const std::string& caption) {
    frame1_->setTitle(QString::fromStdString(caption));
}

void Form1::SetFileFrameCaption(const std::string& caption) {
    frame3_->setTitle(QString::fromStdString(caption));
}

void Form1::SetPortList(const std::vector<std::string>& ports) {
    SetItems(*combo1_, ports);
    combo1_->setCurrentIndex(-1);
    combo1_->setEditText({});
    // The box is narrow; its list opens wide enough for a whole device path.
    QAbstractItemView& list = *combo1_->view();
    list.setMinimumWidth(list.sizeHintForColumn(0) + list.verticalScrollBar()->sizeHint().width());
}

void Form1::SelectPort(int index) {
    combo1_->setCurrentIndex(index);
}

std::string Form1::PortText() const {
    return combo1_->currentText().toStdString();
}

void Form1::SetPortText(const std::string& text) {
    combo1_->setEditText(QString::fromStdString(text));
}

void Form1::SetPortTooltip(const std::string& tooltip) {
    combo1_->setToolTip(QString::fromStdString(tooltip));
}

void Form1::SetBoardList(const std::vector<std::string>& boards) {
    SetItems(*combo2_, boards);
}

std::string Form1::BoardText() const {
    return combo2_->currentText().toStdString();
}

void Form1::SetBoardText(const std::string& text) {
    const QString boardText = QString::fromStdString(text);
    combo2_->setCurrentIndex(combo2_->findText(boardText, Qt::MatchExactly | Qt::MatchCaseSensitive));
    combo2_->setEditText(boardText);
}

std::string Form1::FileText() const {
    return text4_->text().toStdString();
}

void Form1::SetFileText(const std::string& text) {
    text4_->setText(QString::fromStdString(text));
}

void Form1::SetFileBoxWidth(float twips) {
    text4_->resize(PixelsFromTwips(twips), text4_->height());
}

std::string Form1::AddressText() const {
    return text1_->text().toStdString();
}

void Form1::SetAddressText(const std::string& text) {
    text1_->setText(QString::fromStdString(text));
}

void Form1::SetAddressBoxVisible(bool visible) {
    text1_->setVisible(visible);
}

void Form1::SetUploadButtonCaption(const std::string& caption) {
    command1_->setText(QString::fromStdString(caption));
    SetAccessibleName(*command1_, UploadButtonName(caption));
}

void Form1::SetBrowseButtonCaption(const std::string& caption) {
    command3_->setText(QString::fromStdString(caption));
}

// The label's name stays "Status"; what it says is its description, announced when it changes.
void Form1::SetStatusCaption(const std::string& caption) {
    const QString text = QString::fromStdString(caption);
    if (text == label1_->text())
        return;
    label1_->setText(text);
}

void Form1::SetStatusColour(Colour colour) {
    QPalette colours = label1_->palette();
    colours.setColor(QPalette::WindowText, ToQColor(colour));
    label1_->setPalette(colours);
}

Colour Form1::StatusBackground() const {
    const QColor window = label1_->palette().color(QPalette::Window);
    return MakeColour(window.red(), window.green(), window.blue());
}

void Form1::SetControlsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{combo2_, combo1_, text4_, text1_, command3_})
        control->setEnabled(enabled);
}

void Form1::SetStatusTooltip(const std::string& tooltip) {
    label1_->setToolTip(QString::fromStdString(tooltip));
}

// Qt tells the listening readers of every change of a description, so one that is not to be
// spoken now waits for the next that is.
void Form1::SetStatusDescription(const std::string& description, bool announce) {
    if (announce || description.empty())
        label1_->setAccessibleDescription(QString::fromStdString(description));
}

// The hint stands under the control the focus goes to, as a tooltip would, and goes after a few
// seconds; a reader speaks it with the control's name, as its description.
void Form1::ShowHint(MissingInput input, const std::string& hint) {
    constexpr int kHintMilliseconds = 4000;
    QWidget* control = input == MissingInput::Board ? static_cast<QWidget*>(combo2_) : text4_;
    const QString text = QString::fromStdString(hint);
    control->setAccessibleDescription(text);
    control->setFocus(Qt::OtherFocusReason);
    QToolTip::showText(control->mapToGlobal(QPoint(0, control->height())), text, control, QRect(),
                       kHintMilliseconds);
}

// Paints at once, without serving any waiting event: a click queued meanwhile must not run a
// handler in the middle of this one.
void Form1::RepaintNow() {
    repaint();
}

void Form1::BringToFront() {
    raise();
    activateWindow();
}

void Form1::ShowAbout() {
    if (!about_)
        about_ = std::make_unique<FormAbout>();
    if (!about_->isVisible() && screen())
        about_->move(PlaceCentredInside(frameGeometry(), about_->frameGeometry().size(),
                                        screen()->availableGeometry()));
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void Form1::CloseAbout() {
    if (about_)
        about_->close();
}

} // namespace trevanic::qt
