/*
 * ToxForm replaces a top-level widget's native frame. It makes the window frameless, grows it by
 * margins for the caption bar and the frame, and paints those margins through a mouse-transparent
 * Overlay child that is kept above the contents. WndProc handles the form's events and returns
 * true for those it consumes. Mouse points are mapped to zones (caption, edges, system buttons,
 * caption buttons) that start moves, resizes or commands, and every command goes through
 * SysCommand. The caption is rendered fresh on each paint, a bitmap picture can shape the window
 * with a mask, and a tray icon is created on demand.
 */
#include "skin/skinned_form.h"

#include "skin/help.h"
#include "skin/picture.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <QFontDatabase>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

#include <cmath>
#include <stdexcept>
#include <utility>

namespace skin {

namespace {

// A QPointer, so it resets to null when the main form is destroyed. UpdateTray compares each form
// against it.
QPointer<QWidget>& mainForm() {
    static QPointer<QWidget> form;
    return form;
}

// Sets or clears a window flag; a visible window is shown again afterwards.
void setWindowFlagKeepingShown(QWidget* w, Qt::WindowType flag, bool on) {
    // Returns early when the flag is already in the wanted state. Changing window flags hides a
    // visible widget, so the window is shown again afterwards.
    if (bool(w->windowFlags() & flag) == on) return;
    const bool visible = w->isVisible();
    w->setWindowFlag(flag, on);
    if (visible) w->show();
}

// Keeps a window on top or lets it go. A window on the screen is told so in place: it
// stays shown, keeps the focus, and the windows that belong to it stay with it.
void setStaysOnTop(QWidget* w, bool on) {
    // A window that is on screen changes its flags in place: overrideWindowFlags updates the
    // widget without recreating it, and QWindow::setFlags applies the change to the native window.
    // A hidden window or one without a native handle takes the ordinary path.
    Qt::WindowFlags flags = w->windowFlags();
    if (bool(flags & Qt::WindowStaysOnTopHint) == on) return;
    QWindow* handle = w->windowHandle();
    if (!handle || !w->isVisible()) {
        setWindowFlagKeepingShown(w, Qt::WindowStaysOnTopHint, on);
        return;
    }
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    w->overrideWindowFlags(flags);
    handle->setFlags(flags);
}

// Zones that are not edges map to no edges.
Qt::Edges edgesOf(int zone) {
    switch (zone) {
    case HTLEFT: return Qt::LeftEdge;
    case HTRIGHT: return Qt::RightEdge;
    case HTTOP: return Qt::TopEdge;
    case HTBOTTOM: return Qt::BottomEdge;
    case HTTOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

// Only sizing zones are passed in. Top-right, bottom-left and every other zone get the
// back-diagonal cursor.
Qt::CursorShape cursorOf(int zone) {
    switch (zone) {
    case HTLEFT:
    case HTRIGHT: return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM: return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return Qt::SizeFDiagCursor;
    default: return Qt::SizeBDiagCursor;
    }
}

// A window whose minimum size equals its maximum size counts as fixed. For example, a fixed
// Qt::Dialog gives bsDialog, a resizable Tool gives bsSizeToolWin, and any other resizable window
// gives bsSizeable.
TBorderStyle borderStyleOf(const QWidget* w) {
    const bool fixed = w->minimumSize() == w->maximumSize();
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Tool) return fixed ? bsToolWindow : bsSizeToolWin;
    if (fixed) return type == Qt::Dialog ? bsDialog : bsSingle;
    return bsSizeable;
}

// The window flags name the boxes a window has (a window that names none gets the
// boxes of its type when it is made).
bool hasMinMaxBoxes(const QWidget* w) {
    return w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
}

bool hasSystemMenu(const QWidget* w) {
    return w->windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

}  // namespace

// The child that draws the caption bar and the frame over the window's edges; the
// mouse goes through it to the window.
class ToxForm::Overlay : public QWidget {
public:
    // The overlay is a child of the form itself. Being transparent for mouse events lets clicks
    // reach the form's event handling.
    explicit Overlay(ToxForm* owner) : QWidget(owner->Form()), owner_(owner) {
        setObjectName(QStringLiteral("oxNonClient"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without a system background, the area under the overlay, including the client area,
        // shows through.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // It draws only outside the client area: a repaint of the controls below it
        // (a keystroke's) leaves the caption bar and the frame as they are.
        if (!event->region().intersects(QRegion(rect()) - QRegion(owner_->Layout().client))) return;
        QPainter p(this);
        owner_->Paint(p);
    }

private:
    ToxForm* owner_;
};

ToxForm::ToxForm(QWidget* form) : ToxBaseSubClass(form) {
    // The form must be a top-level window, because margins, flags and the mask all act on the
    // window.
    if (!form || !form->isWindow()) throw std::invalid_argument("A Form MUST be the owner");
    // Only the first gradient colour starts black. UpdateMetrics sets the last colour from the
    // system caption colours.
    activeGradient_.SetFirstColor(Qt::black);
    inactiveGradient_.SetFirstColor(Qt::black);
    activeTextColor_ = SysColor(SysColour::CaptionText);
    inactiveTextColor_ = SysColor(SysColour::InactiveCaptionText);
    borderStyle_ = borderStyleOf(form);
    hasSystemMenu_ = hasSystemMenu(form);
    // Min and max boxes count only if the window also has a system menu.
    minMaxBoxes_ = hasSystemMenu_ && hasMinMaxBoxes(form);
    // Remembered so that removing the skin leaves a window that was frameless before still
    // frameless.
    wasFrameless_ = form->windowFlags() & Qt::FramelessWindowHint;
    rollUpItemText_ = QStringLiteral("Rollup");
    // This must run before anything that calls Form().
    SetControl(form);
    systemMenu_ = new QMenu(form);
    systemMenu_->setObjectName(QStringLiteral("oxSystemMenu"));

    // Every built-in caption button repaints the frame when it asks to be painted. Gap is the
    // spacing ArrangeCaptionButtons uses.
    auto make = [this](int kind, int gap) {
        auto* b = new TNCButton(this, kind);
        b->Gap = gap;
        connect(b, &TNCButton::NeedsPaint, this, &ToxForm::Repaint);
        return b;
    };
    // The bold font is used only by the buttons that set ParentFont to false: on-top and help.
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setBold(true);
    onTopButton_ = make(TNCButton::kOnTop, 0);
    onTopButton_->Glyph = CaptionGlyph("OnTopButtonU");
    onTopButton_->DownGlyph = CaptionGlyph("OnTopButtonD");
    onTopButton_->Font = bold;
    onTopButton_->ParentFont = false;
    rollUpButton_ = make(TNCButton::kRollUp, 1);
    rollUpButton_->Glyph = CaptionGlyph("RollUpButton");
    helpButton_ = make(TNCButton::kHelp, 1);
    helpButton_->Caption = QStringLiteral("?");
    helpButton_->Font = bold;
    helpButton_->ParentFont = false;
    startButton_ = make(TNCButton::kStart, 1);
    startButton_->Glyph = CaptionGlyph("StartButton");
    // Each built-in caption button maps to a single command, so its click behaves like the
    // matching system-menu item.
    connect(onTopButton_, &TNCButton::Clicked, this, [this] { SysCommand(CmOnTop); });
    connect(rollUpButton_, &TNCButton::Clicked, this, [this] { SysCommand(CmRollUp); });
    connect(helpButton_, &TNCButton::Clicked, this, [this] { SysCommand(ScContextHelp); });
    connect(startButton_, &TNCButton::Clicked, this, [this] { SysCommand(ScTaskList); });

    picture_ = new Picture(this);
    // A new skin picture can change the mask and the fixed size, so the window is reshaped.
    connect(picture_, &Picture::Changed, this, &ToxForm::ReshapeWindow);

    // UpdateMetrics comes before ArrangeButtons, because button placement reads metrics_ through
    // Layout().
    UpdateMetrics();
    SetEnabled(true);
    ArrangeButtons();
    RebuildSystemMenu();
}

ToxForm::~ToxForm() {
    // The tray icon is a child of this object. Hiding it first takes it off the notification area
    // straight away.
    if (tray_) tray_->hide();
    // This undoes the override cursor and the mouse grab if the form is destroyed during help
    // selection.
    if (helpSelecting_) EndHelpSelect();
    // The overlay belongs to the form, not to this object, so it is deleted explicitly.
    delete overlay_;
}

// ---- properties ----

void ToxForm::Repaint() {
    if (!overlay_) return;
    const QRect client = Layout().client;
    // Only the frame and caption ring is invalidated, so the controls in the client area are not
    // repainted.
    overlay_->update(QRegion(overlay_->rect()) - QRegion(client));
}

void ToxForm::SetActiveGradient(const QColor& c) {
    // Setting the same colour is a no-op, which avoids a full metrics update.
    if (c == activeGradient_.FirstColor()) return;
    activeGradient_.SetFirstColor(c);
    UpdateMetrics();
}

void ToxForm::SetInactiveGradient(const QColor& c) {
    if (c == inactiveGradient_.FirstColor()) return;
    inactiveGradient_.SetFirstColor(c);
    UpdateMetrics();
}

QString ToxForm::Caption() const { return Form()->windowTitle(); }

void ToxForm::SetCaption(const QString& caption) {
    Form()->setWindowTitle(caption);
    Repaint();
}

void ToxForm::SetOptions(ToxfOptions options) {
    options_ = options;
    // Size limits are applied only while oxfMinMax is set and the window is not rolled up.
    if ((options & oxfMinMax) && !rollUp_) {
        // A limit whose maximum is below its minimum is no limit at all.
        if (MaxWidth >= MinWidth) {
            Form()->setMinimumWidth(MinWidth);
            Form()->setMaximumWidth(MaxWidth);
        }
        if (MaxHeight >= MinHeight) {
            Form()->setMinimumHeight(MinHeight);
            Form()->setMaximumHeight(MaxHeight);
        }
    }
    Changed();
}

void ToxForm::SetImages(const QList<QPixmap>& images) {
    images_ = images;
    Changed();
}

void ToxForm::SetHasSystemMenu(bool on) {
    if (on == hasSystemMenu_) return;
    hasSystemMenu_ = on;
    ArrangeButtons();
    RebuildSystemMenu();
    Changed();
}

void ToxForm::SetMinMaxBoxes(bool on) {
    if (on == minMaxBoxes_) return;
    minMaxBoxes_ = on;
    ArrangeButtons();
    Changed();
}

QList<TNCButton*> ToxForm::Buttons() const {
    // Built-in buttons come first, in a fixed order, and custom ones follow. ArrangeButtons writes
    // bounds back in this order, and ButtonAt searches it backwards.
    QList<TNCButton*> all{onTopButton_, rollUpButton_, helpButton_, startButton_};
    for (TNCCustomButton* b : customButtons_) all << b;
    return all;
}

void ToxForm::SetCaptionButtons(TCaptionButtons buttons) {
    if (buttons == captionButtons_) return;
    captionButtons_ = buttons;
    // Shown only records visibility. ArrangeButtons then gives the buttons their places.
    helpButton_->Shown = buttons & oxbHelp;
    rollUpButton_->Shown = buttons & oxbRollUp;
    startButton_->Shown = buttons & oxbStart;
    onTopButton_->Shown = buttons & oxbOnTop;
    ArrangeButtons();
    RebuildSystemMenu();
    Changed();
}

void ToxForm::SetCustomButtons(const QStringList& lines) {
    customLines_ = lines;
    while (customButtons_.size() > lines.size()) delete customButtons_.takeLast();
    while (customButtons_.size() < lines.size()) {
        auto* b = new TNCCustomButton(this);
        connect(b, &TNCButton::NeedsPaint, this, &ToxForm::Repaint);
        // The connection is owned by b, so deleting b in a later call also removes this handler.
        connect(b, &TNCButton::Clicked, this, [this, b] { CustomButtonClick(b); });
        customButtons_ << b;
    }
    for (int i = 0; i < lines.size(); ++i) {
        const CustomButtonFields f = ParseCustomButtonLine(lines[i]);
        TNCCustomButton* b = customButtons_[i];
        b->Caption = f.caption;
        b->ImageIndex = f.imageIndex;
        b->Gap = f.gap;
        b->Hint = f.hint;
        b->PopupName = f.popupName;
    }
    ArrangeButtons();
    Repaint();
}

void ToxForm::CustomButtonClick(TNCCustomButton* b) {
    const auto menus = Form()->findChildren<QMenu*>();
    // The first descendant menu whose object name matches PopupName, ignoring case, opens under
    // the button's left edge. An empty PopupName, or no match, emits OnButtonClick with the
    // button's caption.
    for (QMenu* menu : menus)
        if (!b->PopupName.isEmpty() && menu->objectName().compare(b->PopupName, Qt::CaseInsensitive) == 0) {
            menu->popup(Form()->mapToGlobal(QPoint(b->Bounds.left(), b->Bounds.top() + b->Bounds.height())));
            return;
        }
    emit OnButtonClick(b->Caption);
}

void ToxForm::SetTrayIcon(const QIcon& icon) {
    trayIcon_ = icon;
    UpdateTray();
}

void ToxForm::SetTrayHint(const QString& hint) {
    trayHint_ = hint;
    UpdateTray();
}

// No UpdateTray call is needed, because the menu is read only when the tray icon reports a context
// click.
void ToxForm::SetTrayMenu(QMenu* menu) { trayMenu_ = menu; }

void ToxForm::SetTrayEnabled(bool on) {
    trayEnabled_ = on;
    UpdateTray();
}

void ToxForm::SetTrayShows(ToxfTrayShows shows) {
    trayShows_ = shows;
    UpdateTray();
}

void ToxForm::SetMainForm(QWidget* form) { mainForm() = form; }

void ToxForm::SetPictureOptions(ToxfPictureOptions options) {
    const ToxfPictureOptions old = pictureOptions_;
    pictureOptions_ = options;
    // The client area is redrawn only when a shaped window turns the picture's display on or off.
    if (ShapeActive() && ((old ^ options) & oxfShowPicture)) Form()->update();
    ReshapeWindow();
    Changed();
}

// ---- metrics and the frame ----

void ToxForm::UpdateMetrics() {
    const QColor activeLast = SysColor(SysColour::GradientActiveCaption);
    const QColor inactiveLast = SysColor(SysColour::GradientInactiveCaption);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // On a screen of 8 bits or less, both gradients end in the solid caption colours.
    const bool fewColours = screen && screen->depth() <= 8;
    activeGradient_.SetLastColor(fewColours ? SysColor(SysColour::ActiveCaption) : activeLast);
    inactiveGradient_.SetLastColor(fewColours ? SysColor(SysColour::InactiveCaption) : inactiveLast);
    if (borderStyle_ != bsNone) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        font.setBold(true);
        // Tool windows use a font one point smaller, as long as the size is above 2 points.
        if (IsToolWindow(borderStyle_) && font.pointSizeF() > 2) font.setPointSizeF(font.pointSizeF() - 1);
        captionFont_ = font;
    }
    metrics_ = MetricsFor(borderStyle_, QFontMetrics(captionFont_).height(), metrics_);
    // Before the skin is applied, margins wait for ApplyNonClient to set them.
    if (applied_) SetNonClientMargins(WantedMargins());
    ArrangeButtons();
    Changed();
}

void ToxForm::Changed() {
    // ApplyNonClient returns early when the state does not change, so calling Changed repeatedly
    // only repaints.
    ApplyNonClient(Enabled());
    Repaint();
}

void ToxForm::Rehook() {
    ToxBaseSubClass::Rehook();
    UpdateMetrics();
}

void ToxForm::ApplyNonClient(bool on) {
    if (on == applied_) return;
    QWidget* f = Form();
    applied_ = on;
    // The window stays frameless after the skin is removed if it was frameless before.
    setWindowFlagKeepingShown(f, Qt::FramelessWindowHint, on || wasFrameless_);
    if (on) {
        overlay_ = new Overlay(this);
        overlay_->setGeometry(f->rect());
        overlay_->show();
        overlay_->raise();
        // Tracking delivers MouseMove without a pressed button, which the sizing cursors need.
        f->setMouseTracking(true);
        SetNonClientMargins(WantedMargins());
    } else {
        delete overlay_;
        overlay_ = nullptr;
        // Setting zero margins reverses the earlier growth through SetNonClientMargins.
        SetNonClientMargins(QMargins());
    }
}

QMargins ToxForm::WantedMargins() const {
    if (borderStyle_ == bsNone) return {};
    const CaptionMetrics& m = metrics_;
    // The top margin holds both the frame and the caption bar.
    return {m.frameWidth, m.frameHeight + m.captionHeight, m.frameWidth, m.frameHeight};
}

// The window keeps its client area: the contents move in by the caption and frame,
// and the window grows by them.
void ToxForm::SetNonClientMargins(const QMargins& margins) {
    // Only the difference is applied. For example, going from no margins to {4, 22, 4, 4} moves
    // the contents by (4, 22) and grows the window by 8 by 26. Removing the skin applies the
    // negative of that.
    const QMargins d = margins - nonClient_;
    if (d.isNull()) return;
    QWidget* f = Form();
    nonClient_ = margins;
    f->setContentsMargins(f->contentsMargins() + d);
    const QSize grow(d.left() + d.right(), d.top() + d.bottom());
    // Without a layout, the contents margins move nothing, so direct children are shifted by hand.
    // The overlay and child windows stay where they are.
    if (!f->layout()) {
        const auto children = f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* c : children)
            if (c != overlay_ && !c->isWindow()) c->move(c->pos() + QPoint(d.left(), d.top()));
    }
    // Only nonzero minimums and finite maximums are widened. A window with no limits keeps having
    // none.
    if (!f->layout() || f->minimumSize() == f->maximumSize()) {
        QSize min = f->minimumSize(), max = f->maximumSize();
        if (min.width() > 0) min.rwidth() += grow.width();
        if (min.height() > 0) min.rheight() += grow.height();
        if (max.width() < QWIDGETSIZE_MAX) max.rwidth() += grow.width();
        if (max.height() < QWIDGETSIZE_MAX) max.rheight() += grow.height();
        f->setMinimumSize(min);
        f->setMaximumSize(max);
    }
    f->resize(f->size() + grow);
}

CaptionLayout ToxForm::Layout() const {
    // Computed fresh from the current size on every call, so callers never read an out-of-date
    // layout.
    return CaptionLayout(Form()->size(), metrics_, borderStyle_, hasSystemMenu_ && minMaxBoxes_, hasSystemMenu_);
}

int ToxForm::CaptionShortfall() const {
    // Measured at the window's present size, whether or not its buttons were placed yet.
    const CaptionLayout l = Layout();
    std::vector<CaptionButtonSlot> places;
    for (TNCButton* b : Buttons()) places.push_back({b->Shown, b->Gap, b->Bounds});
    // For example, if the caption needs 300 pixels, the text may end at 250 and it starts at 30,
    // the shortfall is 300 - 220 = 80. A caption that fits gives 0.
    const int right = ArrangeCaptionButtons(l, places) - metrics_.frameWidth;
    int left = l.captionArea.left() + 4;
    if (l.HasIcon()) left += metrics_.IconWidth();
    const int need = CaptionTextMetrics().horizontalAdvance(Form()->windowTitle());
    return std::max(0, need - (right - left));
}

QFontMetrics ToxForm::CaptionTextMetrics() const {
    // Metrics are taken from a painter on an image, so they match what DrawCaptionText measures
    // when drawing on the caption bitmap.
    QImage bitmap(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&bitmap);
    p.setFont(captionFont_);
    return p.fontMetrics();
}

// Commands are stored in each action's data. The first match is returned, or nullptr if none
// matches.
QAction* ToxForm::SystemMenuItem(int command) const {
    const auto actions = systemMenu_->actions();
    for (QAction* a : actions)
        if (a->data().toInt() == command) return a;
    return nullptr;
}

void ToxForm::RebuildSystemMenu() {
    // The menu is rebuilt from scratch, so item states and the roll-up text always follow the
    // current flags.
    systemMenu_->clear();
    auto item = [this](const QString& text, int command) {
        QAction* a = systemMenu_->addAction(text);
        a->setData(command);
        connect(a, &QAction::triggered, this, [this, command] { SysCommand(command); });
        return a;
    };
    // Restore and Minimize need the min/max boxes. Maximize also needs a sizeable border.
    item(QStringLiteral("Restore"), ScRestore)->setEnabled(minMaxBoxes_);
    item(QStringLiteral("Minimize"), ScMinimize)->setEnabled(minMaxBoxes_);
    item(QStringLiteral("Maximize"), ScMaximize)->setEnabled(minMaxBoxes_ && IsSizeable(borderStyle_));
    systemMenu_->addSeparator();
    item(QStringLiteral("Close"), ScClose);
    // The extra separator appears only if a roll-up or on-top item follows it.
    if (captionButtons_ & (oxbRollUp | oxbOnTop)) systemMenu_->addSeparator();
    if (captionButtons_ & oxbRollUp) item(rollUpItemText_, CmRollUp);
    if (captionButtons_ & oxbOnTop) {
        QAction* a = item(QStringLiteral("Stay on Top"), CmOnTop);
        a->setCheckable(true);
        a->setChecked(OnTop());
    }
}

void ToxForm::ArrangeButtons() {
    if (!Form()) return;
    const QList<TNCButton*> buttons = Buttons();
    std::vector<CaptionButtonSlot> places;
    for (TNCButton* b : buttons) places.push_back({b->Shown, b->Gap, b->Bounds});
    buttonsLeft_ = ArrangeCaptionButtons(Layout(), places);
    // Bounds are copied back by index, which relies on places having been filled in the same order
    // as buttons.
    for (int i = 0; i < buttons.size(); ++i) buttons[i]->Bounds = places[size_t(i)].bounds;
}

// ---- hit testing and the mouse ----

bool ToxForm::FreeClientPoint(QPoint p) const {
    // A point counts as free if there is no child under it, or if it lies on a QMainWindow's
    // central widget.
    QWidget* child = Form()->childAt(p);
    if (!child) return true;
    auto* main = qobject_cast<QMainWindow*>(Form());
    return main && child == main->centralWidget();
}

bool ToxForm::PassiveChildAt(QPoint p) const { return qobject_cast<QLabel*>(Form()->childAt(p)) != nullptr; }

int ToxForm::HitTest(QPoint p) const {
    const CaptionLayout l = Layout();
    int zone = l.HitTest(p);
    // Frame, caption and system-button zones come from the layout and win over anything in the
    // client area.
    if (zone != HTCLIENT) return zone;
    const bool free = FreeClientPoint(p);
    // When Moveable is set, dragging empty client area moves the window.
    if (free && Moveable) zone = HTCAPTION;
    // A sizeable picture turns the client edges into sizing zones, both on free points and on
    // labels.
    if ((free || PassiveChildAt(p)) && (pictureOptions_ & oxfSizeable) && IsSizeable(borderStyle_))
        zone = ClientEdgeZone(l.client.size(), p - l.client.topLeft(), metrics_.frameWidth, metrics_.frameHeight, zone);
    return zone;
}

TNCButton* ToxForm::ButtonAt(QPoint p) const {
    const QList<TNCButton*> buttons = Buttons();
    // The search runs backwards, so a later button wins where bounds overlap. Hidden and disabled
    // buttons are skipped.
    for (auto it = buttons.crbegin(); it != buttons.crend(); ++it)
        if ((*it)->Shown && (*it)->Enabled && (*it)->Inside(p)) return *it;
    return nullptr;
}

void ToxForm::StartMove(QPoint global) {
    QWindow* w = Form()->windowHandle();
    // The window system moves the window when it can. Otherwise MouseMove moves it by hand from
    // the saved start point.
    if (w && w->startSystemMove()) return;
    drag_ = Drag::Move;
    dragStart_ = global;
    dragGeometry_ = Form()->geometry();
}

void ToxForm::StartResize(int zone, QPoint global) {
    QWindow* w = Form()->windowHandle();
    // This mirrors StartMove. The manual fallback keeps the zone so that ResizedGeometry knows
    // which edges follow the mouse.
    if (w && w->startSystemResize(edgesOf(zone))) return;
    drag_ = Drag::Resize;
    dragZone_ = zone;
    dragStart_ = global;
    dragGeometry_ = Form()->geometry();
}

bool ToxForm::MousePress(QMouseEvent* e, bool doubleClick) {
    QWidget* f = Form();
    const QPoint p = e->position().toPoint();
    const QPoint global = e->globalPosition().toPoint();
    if (helpSelecting_) {
        // During help selection every press is consumed. A left press ends selection and asks for
        // help on the control under the point.
        if (e->button() != Qt::LeftButton) return true;
        EndHelpSelect();
        QWidget* control = f->childAt(p);
        if (control && control != overlay_) HelpRequest(control);
        return true;
    }
    if (TNCButton* b = ButtonAt(p)) {
        // A press on a caption button brings the window forward whatever mouse button was used,
        // but only the left button starts a press.
        f->raise();
        f->activateWindow();
        if (e->button() == Qt::LeftButton) {
            b->MouseDown(p);
            pressedButton_ = b;
            drag_ = Drag::CaptionButton;
        }
        return true;
    }
    const int zone = HitTest(p);
    // A right press is consumed only where the release will open the system menu.
    if (e->button() == Qt::RightButton) return hasSystemMenu_ && (zone == HTCAPTION || zone == HTSYSMENU);
    if (e->button() != Qt::LeftButton) return false;
    TNCHint::Instance().CancelHint();
    switch (zone) {
    case HTCAPTION:
        // A double-click on the caption toggles maximized only for sizeable windows that have both
        // the system menu and the min/max boxes. Any other double-click starts a move.
        if (doubleClick && hasSystemMenu_ && minMaxBoxes_ && IsSizeable(borderStyle_))
            SysCommand(f->isMaximized() ? ScRestore : ScMaximize);
        else
            StartMove(global);
        return true;
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTCLOSE:
        // System buttons act on release. Until then, the press is only recorded and drawn.
        drag_ = Drag::SystemButton;
        dragZone_ = zone;
        Repaint();
        return true;
    case HTSYSMENU:
        systemMenu_->popup(f->mapToGlobal(Layout().IconRect().bottomLeft() + QPoint(0, 1)));
        return true;
    // The plain border is consumed but does nothing.
    case HTBORDER: return true;
    default:
        if (IsSizingZone(zone)) {
            StartResize(zone, global);
            return true;
        }
        return false;
    }
}

bool ToxForm::MouseMove(QMouseEvent* e) {
    QWidget* f = Form();
    const QPoint p = e->position().toPoint();
    const QPoint global = e->globalPosition().toPoint();
    switch (drag_) {
    // Moves the window by how far the pointer has travelled since the press.
    case Drag::Move: f->move(dragGeometry_.topLeft() + global - dragStart_); return true;
    case Drag::Resize:
        // Resizes from the geometry at the press, keeping the form's current size limits.
        f->setGeometry(ResizedGeometry(dragGeometry_, dragZone_, global - dragStart_, f->minimumSize(), f->maximumSize()));
        return true;
    case Drag::CaptionButton:
        if (pressedButton_) pressedButton_->MouseMove(p, QRect(f->mapToGlobal(pressedButton_->Bounds.topLeft()),
                                                                pressedButton_->Bounds.size()));
        return true;
    // The repaint lets the pressed look follow the pointer as it leaves and re-enters the button,
    // because DrawSystemButtons checks where the pointer is.
    case Drag::SystemButton: Repaint(); return true;
    case Drag::None: break;
    }
    if (helpSelecting_) return true;
    const int zone = HitTest(p);
    if (IsSizingZone(zone)) {
        f->setCursor(cursorOf(zone));
        sizingCursor_ = true;
    } else if (sizingCursor_) {
        f->unsetCursor();
        sizingCursor_ = false;
    }
    if (TNCButton* b = ButtonAt(p)) b->MouseMove(p, QRect(f->mapToGlobal(b->Bounds.topLeft()), b->Bounds.size()));
    // Hover moves are passed to the button under the point but not consumed.
    return false;
}

bool ToxForm::MouseRelease(QMouseEvent* e) {
    QWidget* f = Form();
    const QPoint p = e->position().toPoint();
    if (e->button() == Qt::RightButton) {
        const int zone = HitTest(p);
        // A right release over a caption button is consumed without a menu. Elsewhere, the menu
        // opens only where the right press was consumed.
        if (ButtonAt(p) || !hasSystemMenu_ || (zone != HTCAPTION && zone != HTSYSMENU)) return bool(ButtonAt(p));
        systemMenu_->popup(e->globalPosition().toPoint());
        return true;
    }
    if (e->button() != Qt::LeftButton) return false;
    // drag_ is reset before anything else, so a command triggered below starts with no drag in
    // progress.
    const Drag drag = std::exchange(drag_, Drag::None);
    switch (drag) {
    case Drag::None: return false;
    case Drag::Move:
    case Drag::Resize: return true;
    case Drag::CaptionButton:
        if (TNCButton* b = std::exchange(pressedButton_, nullptr)) b->MouseUp(p);
        return true;
    case Drag::SystemButton:
        Repaint();
        // The command runs only if the pointer is released over the same zone it was pressed in.
        // The maximize button restores a window that is already maximized.
        if (HitTest(p) == dragZone_)
            SysCommand(dragZone_ == HTCLOSE       ? ScClose
                       : dragZone_ == HTMINBUTTON ? ScMinimize
                       : f->isMaximized()         ? ScRestore
                                                  : ScMaximize);
        return true;
    }
    return false;
}

// ---- commands ----

void ToxForm::SysCommand(int command) {
    QWidget* f = Form();
    switch (command) {
    case ScMinimize: {
        TMinimizeAction action = MinimizeAction;
        // Handlers of OnMinimize can change the action through the pointer. For example, setting
        // oxfNone makes minimizing do nothing.
        emit OnMinimize(&action);
        switch (action) {
        case oxfHide: f->hide(); break;
        case oxfClose: f->close(); break;
        case oxfNone: break;
        case oxfMinimize: f->showMinimized(); break;
        }
        break;
    }
    case ScMaximize: f->showMaximized(); break;
    case ScRestore: f->showNormal(); break;
    case ScClose: f->close(); break;
    case CmRollUp:
        SetRollUp(!rollUp_);
        emit OnRollUp();
        break;
    case CmOnTop:
        // Toggles from the button's current down state. Changed then applies and repaints the
        // result.
        SetOnTop(!onTopButton_->Down());
        Changed();
        break;
    case ScContextHelp:
        // Help selection lasts until the next left press on the form or until Escape, and both end
        // it through EndHelpSelect.
        helpSelecting_ = true;
        QApplication::setOverrideCursor(Qt::WhatsThisCursor);
        f->grabMouse();
        break;
    default: break;  // there is no start menu to open
    }
}

void ToxForm::EndHelpSelect() {
    helpSelecting_ = false;
    QApplication::restoreOverrideCursor();
    // Form() can already be null while the form is being destroyed.
    if (Form()) Form()->releaseMouse();
}

void ToxForm::HelpRequest(QWidget* control) {
    if (!control) return;
    bool cancel = false;
    // Handlers see the control's own context, which may be 0, and can cancel the help.
    emit OnHelpSelect(control, HelpContextOf(control), &cancel);
    if (cancel) return;
    QWidget* owner = HelpContextOwner(control);
    if (!owner) return;
    // A help caption button or the context-help hint selects the pop-up help window instead of the
    // document page.
    const bool popup = (captionButtons_ & oxbHelp) || (Form()->windowFlags() & Qt::WindowContextHelpButtonHint);
    ShowHelpContext(HelpContextOf(owner), popup);
}

void ToxForm::SetRollUp(bool on) {
    if (on == rollUp_) return;
    QWidget* f = Form();
    // rolling_ stops WndProc's resize handling from running RollUpCheck on this method's own
    // resize.
    rolling_ = true;
    rollUp_ = on;
    if (on) {
        rollUpButton_->Glyph = CaptionGlyph("RollDownButton");
        // The height and the minimum height are saved first, because the minimum is lowered so the
        // window can shrink to just the caption.
        rolledFromHeight_ = f->height();
        rolledFromMinHeight_ = f->minimumHeight();
        f->setMinimumHeight(metrics_.RolledHeight());
        f->resize(f->width(), metrics_.RolledHeight());
        rollUpItemText_ = QStringLiteral("Roll Down");
    } else {
        rollUpButton_->Glyph = CaptionGlyph("RollUpButton");
        f->setMinimumHeight(rolledFromMinHeight_);
        f->resize(f->width(), rolledFromHeight_);
        // rolledFromHeight_ reads 0 whenever the window is not rolled up.
        rolledFromHeight_ = 0;
        rollUpItemText_ = QStringLiteral("Roll Up");
    }
    // A rolled-up window is never shaped, so the mask is recomputed for the new state.
    ReshapeWindow();
    RebuildSystemMenu();
    rolling_ = false;
    Repaint();
}

// A window made taller than twice its rolled height by other means counts as unrolled.
void ToxForm::RollUpCheck() {
    QWidget* f = Form();
    // For example, with a rolled height of 24, a height of 48 gives 24 and returns, while 50 gives
    // 25 and counts as unrolled. The glyph is reset even for a window that was not rolled up.
    if (f->height() / 2 <= metrics_.RolledHeight()) return;
    rollUpButton_->Glyph = CaptionGlyph("RollUpButton");
    if (!rollUp_) return;
    rollUp_ = false;
    // The saved minimum is restored, but capped at the current height so the window does not jump.
    f->setMinimumHeight(std::min(rolledFromMinHeight_, f->height()));
    rollUpItemText_ = QStringLiteral("Roll Up");
    RebuildSystemMenu();
}

// A window placed just before it was mapped can be told a stale position by the window
// system (the window manager takes it into its frame meanwhile); drop-down lists, menus
// and boxes would then open away from their places. The window is where it was put.
void ToxForm::SyncNativePosition() {
    QWidget* f = Form();
    QWindow* handle = f->windowHandle();
    const QPoint placed = f->geometry().topLeft();
    // The native window is moved only when the positions differ.
    if (handle && handle->position() != placed) handle->setPosition(placed);
}

bool ToxForm::OnTop() const { return onTopButton_->Down(); }

void ToxForm::SetOnTop(bool on) {
    if (on == onTopButton_->Down()) return;
    onTopButton_->SetDown(on);
    setStaysOnTop(Form(), on);
    // The system-menu check mark follows the state, if the menu has that item.
    if (QAction* a = SystemMenuItem(CmOnTop)) a->setChecked(on);
}

// ---- the notification area ----

void ToxForm::UpdateTray() {
    QWidget* f = Form();
    if (!f) return;
    trayShown_ = TrayIconShown(trayEnabled_, trayShows_, f == mainForm(), f->isMinimized(), f->isVisible());
    const bool available = QSystemTrayIcon::isSystemTrayAvailable();
    // The tray icon is created only once it is both wanted and possible. After that it is shown or
    // hidden but not deleted here.
    if (trayShown_ && available && !tray_) {
        tray_ = new QSystemTrayIcon(this);
        connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger: emit OnTrayClick(); break;
            case QSystemTrayIcon::DoubleClick: emit OnTrayDblClk(); break;
            case QSystemTrayIcon::Context:
                if (trayMenu_) {
                    Form()->activateWindow();
                    // The form is activated before the menu pops up at the pointer.
                    trayMenu_->popup(QCursor::pos());
                }
                break;
            default: break;
            }
        });
    }
    if (!tray_) return;
    tray_->setIcon(trayIcon_.isNull() ? f->windowIcon() : trayIcon_);
    // The hint is cut to its first 63 characters.
    tray_->setToolTip(trayHint_.left(63));
    tray_->setVisible(trayShown_ && available);
}

// ---- the skin picture ----

bool ToxForm::ShapeActive() const { return applied_ && !rollUp_ && picture_->kind() == Picture::Kind::Bitmap; }

void ToxForm::ReshapeWindow() {
    QWidget* f = Form();
    // The guard stops re-entry when setFixedSize causes a Resize, because WndProc calls
    // ReshapeWindow again on every resize.
    if (reshaping_ || !f) return;
    reshaping_ = true;
    f->update();
    if (ShapeActive()) {
        const QSize picSize(picture_->Width(), picture_->Height());
        if (!(pictureOptions_ & oxfSizeable))
            f->setFixedSize(picSize + QSize(nonClient_.left() + nonClient_.right(), nonClient_.top() + nonClient_.bottom()));
        const CaptionLayout l = Layout();
        QRegion region;
        // A client area smaller than 2 by 2 builds no region, and the mask stays as it was.
        if (l.client.width() >= 2 && l.client.height() >= 2) {
            // The picture is stretched to the client size before its region is taken.
            const QImage stretched = picture_->Image().scaled(l.client.size());
            region = PictureRegion(stretched, l.client.topLeft());
            if (pictureOptions_ & oxfShowCaption) {
                QRect caption = l.captionEffect;
                // A visible menu bar of a main window is counted as part of the caption that stays
                // shown.
                if (auto* main = qobject_cast<QMainWindow*>(f); main && main->menuWidget() && main->menuWidget()->isVisible())
                    caption.setBottom(main->menuWidget()->geometry().bottom() + 1);
                region += caption;
            }
            const QRect all(QPoint(0, 0), f->size());
            if (pictureOptions_ & oxfShowBorder) {
                // The kept border is the frame-wide ring around the whole window.
                region += QRegion(all) - QRegion(all.adjusted(metrics_.frameWidth, metrics_.frameHeight,
                                                             -metrics_.frameWidth, -metrics_.frameHeight));
            } else if (pictureOptions_ & oxfShowSizeCorner) {
                const int W = all.width(), H = all.height();
                // A triangle with 18-pixel sides in the bottom-right corner stays shown as the
                // size grip.
                region += QRegion(QPolygon({QPoint(W, H), QPoint(W, H - 18), QPoint(W - 18, H)}));
            }
        }
        if (!region.isEmpty()) f->setMask(region);
    } else if (!f->mask().isEmpty()) {
        f->clearMask();
    }
    reshaping_ = false;
}

// ---- events ----

bool ToxForm::WndProc(QEvent* e) {
    QWidget* f = Form();
    switch (e->type()) {
    case QEvent::Resize:
        if (overlay_) overlay_->setGeometry(f->rect());
        // Skipped during SetRollUp's own resize.
        if (!rolling_) RollUpCheck();
        UpdateTray();
        ArrangeButtons();
        ReshapeWindow();
        Repaint();
        return false;
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange: Repaint(); return false;
    case QEvent::ActivationChange:
        active_ = f->isActiveWindow();
        // On activation, the native window is told where the widget is.
        if (active_) SyncNativePosition();
        Repaint();
        return false;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        UpdateTray();
        Repaint();
        return false;
    case QEvent::ChildAdded:
        // Each new child would otherwise cover the overlay, so the overlay is raised again.
        if (overlay_ && static_cast<QChildEvent*>(e)->child() != overlay_) overlay_->raise();
        return false;
    case QEvent::ApplicationFontChange:
    case QEvent::ApplicationPaletteChange: UpdateMetrics(); return false;
    case QEvent::Paint:
        // The picture is stretched over the client rectangle only while the window is shaped and
        // oxfShowPicture is set. The event is not consumed.
        if (ShapeActive() && (pictureOptions_ & oxfShowPicture)) {
            QPainter p(f);
            p.drawImage(Layout().client, picture_->Image());
        }
        return false;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_F1) {
            // F1 asks for help on the focused control, or on the form when nothing has focus, and
            // is consumed.
            HelpRequest(QApplication::focusWidget() ? QApplication::focusWidget() : f);
            return true;
        }
        if (key == Qt::Key_Escape && helpSelecting_) {
            EndHelpSelect();
            return true;
        }
        return false;
    }
    // Mouse events are handled only while the skin is applied. Otherwise none of them is consumed.
    case QEvent::MouseButtonPress: return applied_ && MousePress(static_cast<QMouseEvent*>(e), false);
    case QEvent::MouseButtonDblClick: return applied_ && MousePress(static_cast<QMouseEvent*>(e), true);
    case QEvent::MouseMove: return applied_ && MouseMove(static_cast<QMouseEvent*>(e));
    case QEvent::MouseButtonRelease: return applied_ && MouseRelease(static_cast<QMouseEvent*>(e));
    case QEvent::Leave:
        // The cursor set for a sizing zone is cleared when the pointer leaves.
        if (sizingCursor_) {
            f->unsetCursor();
            sizingCursor_ = false;
        }
        return false;
    default: return false;
    }
}

// ---- drawing ----

void ToxForm::Paint(QPainter& p) {
    QWidget* f = Form();
    // Nothing is drawn without the skin, with a bsNone border, or while the window is minimized.
    if (!applied_ || borderStyle_ == bsNone || f->isMinimized()) return;
    active_ = f->isActiveWindow();
    const CaptionLayout l = Layout();
    const QImage caption = RenderCaption(active_);
    if (!caption.isNull()) p.drawImage(l.captionArea.topLeft(), caption);
    DrawSystemButtons(p, l);
    DrawBorder(p, l, active_ ? ActiveBorder() : InactiveBorder());
    DrawCaptionEffect(p, l, active_ ? ActiveCaption() : InactiveCaption());
}

QImage ToxForm::RenderCaption(bool active) {
    const CaptionLayout l = Layout();
    // An empty caption area gives a null image, and Paint skips it.
    if (l.captionArea.width() <= 0 || l.captionArea.height() <= 0) return {};
    QImage bitmap(l.captionArea.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&bitmap);
    TGradient gradient = active ? activeGradient_ : inactiveGradient_;
    // The gradient is a copy, so when the gradient option is off only this paint uses the solid
    // system colour as the first colour.
    if (!(options_ & (active ? oxfActiveGradient : oxfInactiveGradient)))
        gradient.SetFirstColor(SysColor(active ? SysColour::ActiveCaption : SysColour::InactiveCaption));
    gradient.FillHorizontal(p, bitmap.rect(), bitmap.rect());
    QRect r = bitmap.rect();
    if (l.HasIcon()) {
        Form()->windowIcon().paint(&p, QRect(r.left() + 1, r.top() + 1, metrics_.IconWidth(), metrics_.IconHeight()));
        r.setLeft(r.left() + metrics_.IconWidth());
    } else {
        // Without an icon, the left edge moves 2 pixels out. With the 4-pixel inset in
        // DrawCaptionText, the text starts 2 pixels in.
        r.setLeft(r.left() - 2);
    }
    // The text ends a frame width to the left of the caption buttons, at the position
    // ArrangeButtons stored.
    r.setRight(buttonsLeft_ - metrics_.frameWidth - 1);
    const QColor text = active ? activeTextColor_ : inactiveTextColor_;
    DrawCaptionText(p, r, text, active ? ActiveText() : InactiveText(), text);
    if (Enabled()) {
        // Caption buttons keep their bounds in form coordinates, so the painter is shifted to the
        // bitmap's origin.
        p.translate(-l.captionArea.topLeft());
        for (TNCButton* b : Buttons())
            if (b->Shown) b->Paint(p, captionFont_, images_);
    }
    return bitmap;
}

void ToxForm::DrawCaptionText(QPainter& p, QRect r, const QColor& colour, T3DEffect effect, const QColor& stateText) {
    r.setLeft(r.left() + 4);
    QFont font = captionFont_;
    p.setFont(font);
    // Measured as the painter draws it on the bitmap, which may differ from the
    // caption font as the screen would show it.
    const QFontMetrics fm = p.fontMetrics();
    const QString caption = Caption();
    const int wt = fm.horizontalAdvance(caption);
    bool elided = false;
    const QString s = ElideCaption(caption, r.width(), [&fm](const QString& t) { return fm.horizontalAdvance(t); }, &elided);
    // An elided caption is always left-justified.
    const TAlignment align = elided ? taLeftJustify : alignment_;
    // For example, a rectangle 18 high with a 13-high font gives 2.5, which lrint rounds to 2
    // under the default rounding.
    const int y = int(std::lrint((r.height() - fm.height()) / 2.0));
    // The full width wt is used only when the caption is not elided, and then s is the whole
    // caption.
    const int x = align == taLeftJustify    ? r.left()
                  : align == taRightJustify ? r.right() + 1 - wt
                                            : r.left() + (r.width() - wt) / 2;
    // Layers are drawn in order, each at its own offset, so the last layer ends up on top.
    const std::vector<EffectLayer> layers = TextEffectLayers(effect, colour, stateText);
    auto draw = [&](int at, const QString& text) {
        for (const EffectLayer& layer : layers) {
            p.setPen(layer.colour);
            p.drawText(QPoint(at, y + fm.ascent()) + layer.offset, text);
        }
    };
    // A count of 0 or less draws the whole caption in the regular font.
    if (italicWords_ <= 0) {
        draw(x, s);
        return;
    }
    const auto [first, rest] = SplitItalicWords(s, italicWords_);
    const int wi = fm.horizontalAdvance(first);
    QFont italic = font;
    italic.setItalic(true);
    p.setFont(italic);
    draw(x, first);
    p.setFont(font);
    // The rest starts where the italic words end, measured with the regular font's metrics.
    draw(x + wi, rest);
}

void ToxForm::DrawSystemButtons(QPainter& p, const CaptionLayout& l) {
    const int W = l.window.width();
    const QRect area(QPoint(W - l.systemButtonsWidth, l.m.frameHeight),
                     QPoint(W - l.m.frameWidth - 1, l.m.frameHeight + l.m.captionHeight - 1));
    // The strip behind the system buttons takes the gradient's last colour, so the buttons sit on
    // the end of the gradient.
    p.fillRect(area, (active_ ? activeGradient_ : inactiveGradient_).LastColor());
    const QColor ink = SysColor(SysColour::BtnText);
    const struct {
        QRect r;
        int zone;
    } buttons[] = {{l.minButton, HTMINBUTTON}, {l.maxButton, HTMAXBUTTON}, {l.closeButton, HTCLOSE}};
    for (const auto& b : buttons) {
        // An empty rectangle in the layout means the window has no such button.
        if (b.r.isEmpty()) continue;
        p.fillRect(b.r, SysColor(SysColour::BtnFace));
        // A button is drawn down only while it is being pressed and the pointer is still over its
        // zone.
        const bool down = drag_ == Drag::SystemButton && dragZone_ == b.zone &&
                          HitTest(Form()->mapFromGlobal(QCursor::pos())) == b.zone;
        // Two rings give the 3D edge. When pressed, the light and dark colours swap, so the button
        // looks sunk.
        QRect in = down ? Frame3D(p, b.r, SysColor(SysColour::WindowFrame), SysColor(SysColour::BtnHighlight), 1)
                        : Frame3D(p, b.r, SysColor(SysColour::BtnHighlight), SysColor(SysColour::WindowFrame), 1);
        in = down ? Frame3D(p, in, SysColor(SysColour::BtnShadow), SysColor(SysColour::BtnFace), 1)
                  : Frame3D(p, in, SysColor(SysColour::BtnFace), SysColor(SysColour::BtnShadow), 1);
        // The glyph sits inside the rings and shifts one pixel right and down when pressed.
        const QRect g = in.adjusted(3, 2, -3, -2).translated(down ? QPoint(1, 1) : QPoint());
        // Only the maximize glyph is ever greyed, and only for a window that cannot be resized.
        const bool enabled = b.zone != HTMAXBUTTON || IsSizeable(borderStyle_);
        p.setPen(QPen(enabled ? ink : SysColor(SysColour::BtnShadow), 1));
        switch (b.zone) {
        case HTMINBUTTON: p.fillRect(QRect(g.left(), g.bottom() - 1, qMin(6, g.width()), 2), p.pen().color()); break;
        case HTMAXBUTTON:
            // A maximized window shows the overlapping two-window restore glyph.
            if (Form()->isMaximized()) {
                p.drawRect(g.adjusted(2, 0, 0, -3));
                p.drawRect(g.adjusted(0, 3, -3, 0));
            } else {
                p.drawRect(g.adjusted(0, 0, -1, -1));
                p.drawLine(g.topLeft() + QPoint(0, 1), g.topRight() + QPoint(-1, 1));
            }
            break;
        default:
            p.drawLine(g.topLeft(), g.bottomRight());
            p.drawLine(g.topRight(), g.bottomLeft());
            break;
        }
    }
}

void ToxForm::DrawBorder(QPainter& p, const CaptionLayout& l, T3DEffect effect) {
    const int fw = l.m.frameWidth;
    QRect r(QPoint(0, 0), l.window);
    std::vector<Ring> rings = BorderRings(effect, fw);
    // The three rings together are fw wide. For example, fw 4 gives rings of 1, 1 and 2.
    if (rings.empty())  // the plain frame
        rings = {{SysColour::Light3D, SysColour::DkShadow3D, 1},
                 {SysColour::BtnHighlight, SysColour::BtnShadow, 1},
                 {SysColour::BtnFace, SysColour::BtnFace, fw - 2}};
    // The shadow style draws two black lines on the bottom and right with grey corners. The rings
    // then go inside, 3 pixels short at the right and bottom.
    if (effect == ox3Shadow) {
        const int L = r.left(), T = r.top(), R = r.right() + 1, B = r.bottom() + 1;
        p.setPen(Qt::black);
        p.drawPolyline(QPolygon({QPoint(L + 2, B - 2), QPoint(R - 2, B - 2), QPoint(R - 2, T + 1)}));
        p.drawPolyline(QPolygon({QPoint(L + 2, B - 1), QPoint(R - 1, B - 1), QPoint(R - 1, T + 1)}));
        p.fillRect(QRect(L, B - 2, 2, 2), QColor(192, 192, 192));
        p.fillRect(QRect(R - 2, T, 2, 2), QColor(192, 192, 192));
        r = QRect(QPoint(L, T), QPoint(R - 3, B - 3));
    }
    // Each ring returns its inner rectangle, so the next ring nests inside it.
    for (const Ring& ring : rings) r = Frame3D(p, r, SysColor(ring.top), SysColor(ring.bottom), ring.width);
}

void ToxForm::DrawCaptionEffect(QPainter& p, const CaptionLayout& l, T3DEffect effect) {
    using S = SysColour;
    QRect r = l.captionEffect;
    auto ring = [&](S top, S bottom) { r = Frame3D(p, r, SysColor(top), SysColor(bottom), 1); };
    switch (effect) {
    case ox3Flat: ring(S::WindowFrame, S::WindowFrame); break;
    case ox3Raised: ring(S::BtnHighlight, S::BtnShadow); break;
    case ox3Inset: ring(S::BtnShadow, S::BtnHighlight); break;
    case ox3Ridged:
        // Ridged and grooved start one pixel outside the caption rectangle to make room for their
        // two rings.
        r.adjust(-1, -1, 1, 1);
        ring(S::BtnHighlight, S::BtnShadow);
        ring(S::BtnShadow, S::BtnHighlight);
        break;
    case ox3Grooved:
        r.adjust(-1, -1, 1, 1);
        ring(S::BtnShadow, S::BtnHighlight);
        ring(S::BtnHighlight, S::BtnShadow);
        break;
    case ox3Shadow: {
        r.adjust(-1, -1, 1, 1);
        const int L = r.left(), T = r.top(), R = r.right() + 1, B = r.bottom() + 1;
        p.setPen(Qt::black);
        p.drawPolyline(QPolygon({QPoint(L, B - 2), QPoint(R - 2, B - 2), QPoint(R - 2, T)}));
        p.drawPolyline(QPolygon({QPoint(L, B - 1), QPoint(R - 1, B - 1), QPoint(R - 1, T)}));
        p.fillRect(QRect(QPoint(L, B - 2), QPoint(L + 2, B - 1)), QColor(192, 192, 192));
        p.fillRect(QRect(QPoint(R - 2, T), QPoint(R - 1, T + 2)), QColor(192, 192, 192));
        r = QRect(QPoint(L + 1, T + 1), QPoint(R - 3, B - 3));
        ring(S::BtnHighlight, S::BtnShadow);
        break;
    }
    // Any other effect leaves the caption unframed.
    default: break;
    }
}

// Sets a fixed look: flat borders and caption, raised centred text in navy and grey on a light
// blue gradient, no italic words, and the given caption buttons.
void UseProgramLook(ToxForm* form, TCaptionButtons buttons) {
    const QColor skyBlue(0xC4, 0xD9, 0xF4);
    form->SetActiveCaption(ox3Flat);
    form->SetInactiveCaption(ox3Flat);
    form->SetActiveBorder(ox3Flat);
    form->SetInactiveBorder(ox3Flat);
    form->SetActiveText(ox3Raised);
    form->SetInactiveText(ox3Raised);
    form->SetActiveTextColor(QColor(0, 0, 128));
    form->SetInactiveTextColor(QColor(128, 128, 128));
    form->SetActiveGradient(skyBlue);
    form->SetInactiveGradient(skyBlue);
    form->SetAlignment(taCenter);
    form->SetItalicWords(0);
    form->SetCaptionButtons(buttons);
}

}  // namespace skin
