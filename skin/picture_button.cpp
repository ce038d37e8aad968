/*
 * ToxCustomButton wraps a ToxCustomGraphicButton painter. Paint and mouse events go straight to
 * the painter, while the widget keeps focus, keyboard handling and the default/cancel roles. Enter
 * and Escape are handled both on the button and, through an event filter on its top-level window,
 * while another control has the focus. Both paths go through HandlesKey and then KeyAction.
 * TCaptionStrings edits the caption by splitting it into lines, changing the list and joining it
 * back with "||".
 */
#include "skin/picture_button.h"

#include "skin/help.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>

namespace skin {

namespace {

struct KindPreset {
    const char* caption;
    bool isDefault;
    bool cancel;
    int modalResult;
};

const KindPreset& preset(ToxBtnKind kind) {
    // The table is indexed by ToxBtnKind, so its seven rows must stay in the enum's order from
    // bkCustom to bkClose. modalResult is the value Click passes to QDialog::done.
    static const KindPreset presets[] = {
        {"", false, false, 0},        {"OK", true, false, 1},      {"&Cancel", false, true, 2},
        {"&Help", false, false, 0},   {"&Yes", true, false, 6},    {"&No", false, true, 7},
        {"&Close", false, false, 0},
    };
    return presets[kind];
}

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

}  // namespace

// ---- caption lines ----

QStringList TCaptionStrings::Split(const QString& caption) {
    // "||" is turned into a real line break first, so both forms split the same way. For example,
    // "A||B\n" becomes "A\r\nB\n", which splits into A, B and an empty string, and the trailing
    // empty line is then dropped.
    const QString text = QString(caption).replace(QLatin1String("||"), QLatin1String("\r\n"));
    if (text.isEmpty()) return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    // Only one trailing empty line is removed, so "A\n\n" yields two lines: "A" and an empty one.
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Always writes "||", so any edit made through Put, Insert or Delete turns newline separators into
// "||".
QString TCaptionStrings::Join(const QStringList& lines) { return lines.join(QLatin1String("||")); }

void TCaptionStrings::Put(int i, const QString& line) {
    QStringList l = Lines();
    // An index outside the lines is ignored and leaves the caption unchanged.
    if (i < 0 || i >= l.size()) return;
    l[i] = line;
    control_->setText(Join(l));
}

void TCaptionStrings::Insert(int i, const QString& line) {
    QStringList l = Lines();
    // Out-of-range positions are clamped, so -3 inserts at the front and any index past the end
    // appends. Add relies on this by passing Count().
    l.insert(qBound(0, i, int(l.size())), line);
    control_->setText(Join(l));
}

void TCaptionStrings::Delete(int i) {
    QStringList l = Lines();
    if (i < 0 || i >= l.size()) return;
    l.removeAt(i);
    control_->setText(Join(l));
}

// ---- the button ----

ToxCustomButton::ToxCustomButton(QWidget* parent)
    : QAbstractButton(parent), painter_(new ToxCustomGraphicButton(this)), lines_(this) {
    painter_->SetFocusStyle(fsDefault | fsText);
    setFocusPolicy(Qt::StrongFocus);
    // Tracking delivers MouseMove while no button is held, which the painter needs for hover.
    setMouseTracking(true);
    connect(painter_, &ToxCustomGraphicButton::OnChange, this, &ToxCustomButton::OnChange);
    connect(painter_, &ToxCustomGraphicButton::OnMouseEnter, this, &ToxCustomButton::OnMouseEnter);
    connect(painter_, &ToxCustomGraphicButton::OnMouseLeave, this, &ToxCustomButton::OnMouseLeave);
    // Any focus change in the application can move the default look between buttons, so it is
    // recomputed each time.
    connect(qApp, &QApplication::focusChanged, this, &ToxCustomButton::UpdateDefaultState);
}

ToxCustomButton::~ToxCustomButton() {
    // watchedWindow_ is a QPointer, so a window that is already destroyed is skipped.
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

QSize ToxCustomButton::sizeHint() const { return {75, 25}; }

ToxBtnKind ToxCustomButton::Kind() const {
    if (kind_ != bkCustom) {
        const KindPreset& p = preset(kind_);
        // A preset holds only while each flag it requires is still set, and the caption and modal
        // result still match. A preset that does not require Default does not check it. For
        // example, bkOK whose text changed to "Okay" reads as bkCustom, and because kind_ is
        // overwritten, restoring "OK" afterwards does not bring bkOK back.
        const bool holds = (!p.isDefault || default_) && (!p.cancel || cancel_) &&
                           text() == QLatin1String(p.caption) && modalResult_ == p.modalResult;
        if (!holds) kind_ = bkCustom;
    }
    return kind_;
}

void ToxCustomButton::SetKind(ToxBtnKind kind) {
    kind_ = kind;
    if (kind != bkCustom) {
        const KindPreset& p = preset(kind);
        // Goes through SetDefault so that the painter's default look updates at once.
        SetDefault(p.isDefault);
        cancel_ = p.cancel;
        setText(QLatin1String(p.caption));
        modalResult_ = p.modalResult;
    }
    update();
}

void ToxCustomButton::SetDefault(bool on) {
    default_ = on;
    UpdateDefaultState();
}

// The button Enter would press: the focused one, else the default one as long as the
// focus is not on another button.
void ToxCustomButton::UpdateDefaultState() {
    const QWidget* focus = QApplication::focusWidget();
    // Another button in the same window takes Enter while it has the focus, so this default button
    // drops its look. Focus on a non-button control leaves the look on.
    const bool otherButton = focus && focus != this && qobject_cast<const QAbstractButton*>(focus) &&
                             focus->window() == window();
    painter_->SetDefault(hasFocus() || (default_ && !otherButton));
}

bool ToxCustomButton::CanFocus() const {
    // Requires the Tab bit of the focus policy, so a click-only policy makes the button ignore
    // Enter, Escape and accelerators.
    return isEnabled() && isVisible() && (focusPolicy() & Qt::TabFocus);
}

void ToxCustomButton::Click() {
    // Calling Kind() first lets a changed preset fall back to bkCustom. The bkClose test then
    // reads the refreshed kind_. A help button with no help context anywhere up its parents falls
    // through to a plain click.
    if (Kind() == bkHelp) {
        if (QWidget* owner = HelpContextOwner(this)) {
            ShowHelpContext(HelpContextOf(owner), false);
            return;
        }
    } else if (kind_ == bkClose && window() != this) {
        window()->close();
        return;
    }
    emit clicked(false);
    if (modalResult_ != 0)
        if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(modalResult_);
}

void ToxCustomButton::KeyAction() {
    switch (painter_->ButtonType()) {
    case oxbToggle:
        // The value is flipped before Click, so handlers of clicked already see the new state.
        painter_->SetValue(!painter_->Value());
        Click();
        break;
    case oxbMenu:
        painter_->SetPressState(ToxCustomGraphicButton::psPressed);
        // repaint, unlike update, paints the pressed face immediately, before ShowButtonMenu runs.
        repaint();
        painter_->ShowButtonMenu();
        painter_->SetPressState(ToxCustomGraphicButton::psUp);
        break;
    default: Click(); break;
    }
}

bool ToxCustomButton::HandlesKey(const QKeyEvent* e) const {
    // Any modifier other than the keypad one rejects the key, so keypad Enter still counts, but
    // Ctrl+Enter does not.
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !CanFocus()) return false;
    return (isEnterKey(e->key()) && painter_->Default()) || (e->key() == Qt::Key_Escape && cancel_);
}

void ToxCustomButton::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space) {
        // Only the first real press of space starts a press. A menu button opens its menu at once
        // and returns to up, so its release does nothing.
        if (!e->isAutoRepeat() && !spaceHeld_) {
            spaceHeld_ = true;
            painter_->SetPressState(ToxCustomGraphicButton::psPressed);
            if (painter_->ButtonType() == oxbMenu) {
                painter_->ShowButtonMenu();
                painter_->SetPressState(ToxCustomGraphicButton::psUp);
                spaceHeld_ = false;
            }
        } else if (e->isAutoRepeat() && spaceHeld_ && painter_->ButtonType() == oxbRepeat) {
            Click();
        }
        painter_->ChooseAnimation();
        return;
    }
    if (HandlesKey(e)) {
        KeyAction();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void ToxCustomButton::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() != Qt::Key_Space) return QAbstractButton::keyReleaseEvent(e);
    // Only the release that ends a press counts. A toggle flips and shows the toggled state when
    // it ends down, and the click follows the repaint request.
    if (!e->isAutoRepeat() && spaceHeld_) {
        spaceHeld_ = false;
        painter_->SetPressState(ToxCustomGraphicButton::psUp);
        if (painter_->ButtonType() == oxbToggle) {
            painter_->SetValue(!painter_->Value());
            if (painter_->Value()) painter_->SetPressState(ToxCustomGraphicButton::psToggled);
        }
        update();
        Click();
    }
    painter_->ChooseAnimation();
}

// Enter and Escape that the focused control leaves unused reach the window.
bool ToxCustomButton::eventFilter(QObject* watched, QEvent* e) {
    // Only key presses on the watched window are handled. Returning true consumes them so the
    // window does not process them further.
    if (watched == watchedWindow_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (HandlesKey(k)) {
            KeyAction();
            return true;
        }
    }
    return QAbstractButton::eventFilter(watched, e);
}

void ToxCustomButton::WatchWindow() {
    QWidget* w = window();
    // A button that is itself a window watches nothing, and watching the same window again is
    // skipped.
    if (w == watchedWindow_ || w == this) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = w;
    w->installEventFilter(this);
}

bool ToxCustomButton::event(QEvent* e) {
    // The accelerator letter arrives as a Shortcut event and acts like Enter, but only while the
    // button can take focus.
    if (e->type() == QEvent::Shortcut && CanFocus()) {
        KeyAction();
        return true;
    }
    // A new parent can put the button in a different window, so the filter moves with it.
    if (e->type() == QEvent::ParentChange) WatchWindow();
    return QAbstractButton::event(e);
}

void ToxCustomButton::showEvent(QShowEvent* e) {
    WatchWindow();
    UpdateDefaultState();
    QAbstractButton::showEvent(e);
}

void ToxCustomButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    painter_->Paint(p);
}

void ToxCustomButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) painter_->MouseDown(e->position().toPoint());
}

// A fast second click is handled as an ordinary press, so it is not lost.
void ToxCustomButton::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void ToxCustomButton::mouseMoveEvent(QMouseEvent* e) { painter_->MouseMove(e->position().toPoint()); }

void ToxCustomButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) painter_->MouseUp(e->position().toPoint());
}

void ToxCustomButton::enterEvent(QEnterEvent*) { painter_->MouseEnter(); }

void ToxCustomButton::leaveEvent(QEvent*) { painter_->MouseLeave(); }

void ToxCustomButton::focusInEvent(QFocusEvent* e) {
    painter_->SetFocused(true);
    QAbstractButton::focusInEvent(e);
}

void ToxCustomButton::focusOutEvent(QFocusEvent* e) {
    painter_->SetFocused(false);
    QAbstractButton::focusOutEvent(e);
}

void ToxCustomButton::changeEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::EnabledChange: painter_->EnabledChanged(); break;
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // Font, palette and style all change how the face looks, so the cached faces are thrown
        // away.
        painter_->ClearCache();
        update();
        break;
    default: break;
    }
    QAbstractButton::changeEvent(e);
}

void ToxCustomButton::resizeEvent(QResizeEvent* e) {
    // A new size invalidates every cached face. The base resize handling then schedules the paint.
    painter_->ClearCache();
    QAbstractButton::resizeEvent(e);
}

// QAbstractButton's own click logic asks the painter, so a press counts only where the painter's
// HitTest accepts the point.
bool ToxCustomButton::hitButton(const QPoint& pos) const { return painter_->HitTest(pos); }

}  // namespace skin
