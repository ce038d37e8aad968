/*
 * Keeps the press, hover, toggle and animation state of a skinned button and paints its face on
 * the owner widget. The mouse handlers take positions in the owner's coordinates, update the
 * state, and request repaints. Paint then composes the background, a picture chosen for the state
 * and its effects, the caption, the focus mark and the bevelled frame. Finished faces can be kept
 * in one wide image, with a slot per look and a bit per slot in cacheValid_; setters that change
 * the look call ClearCache and Repaint. ToxBackground holds the fill settings, and its Changed
 * signal clears that cache. A toggle that goes down tells its sibling buttons through
 * ButtonPressed, so others in the same group come up.
 */
#include "skin/graphic_button.h"

#include "widgets/message_dialog.h"

#include "skin/animated_icon.h"
#include "skin/colours.h"
#include "skin/picture.h"
#include "skin/picture_button.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <exception>
#include <utility>

namespace skin {

namespace {

// Paint picks one per drawing, with disabled ranked above pressed and pressed above the combo
// arrow. The chosen state fixes the cache slot and whether the frame draws pushed in.
enum DrawState { dsNormal, dsPressed, dsComboArrow, dsDisabled };

// The 8 by 8 pattern that dithers a toggled-down face: the button face, white where x
// and y are both even or both odd.
const QImage& ditherPattern() {
    // Built once on the first call. The face colour is read from the palette at that moment, so
    // later palette changes do not reach the pattern.
    static const QImage pattern = [] {
        QImage img(8, 8, QImage::Format_RGB32);
        const QRgb face = SysColor(SysColour::BtnFace).rgb();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) img.setPixel(x, y, (x + y) % 2 == 0 ? qRgb(255, 255, 255) : face);
        return img;
    }();
    return pattern;
}

// The picture's silhouette in one colour.
QImage silhouette(const QImage& picture, const QColor& colour) {
    QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.drawImage(0, 0, picture);
    // Drawing the picture first sets the alpha. SourceIn then keeps the fill colour only where the
    // picture has alpha, giving its shape in one colour with its transparency intact.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(out.rect(), colour);
    return out;
}

}  // namespace

// What one drawing of the face works with.
struct ToxCustomGraphicButton::Face {
    QRect client;
    int drawState = dsNormal;
    bool pressed = false;
    bool toggled = false;
    QImage picture;  // with its transparency, at its drawing size
    bool bitmap = false;
    QColor buttonColour;
    QColor textColour;
    QString text;
};

// The picture is parented to the background, and its changes are passed on as the background's own
// Changed signal.
ToxBackground::ToxBackground(QObject* parent) : QObject(parent), picture_(new Picture(this)) {
    gradient_.SetFirstColor(Qt::white);
    connect(picture_, &Picture::Changed, this, &ToxBackground::Changed);
}

void ToxBackground::SetStyle(ToxBackgroundStyle style) {
    if (style == style_) return;
    style_ = style;
    emit Changed();
}

// Emits Changed even when the colour is the same as before.
void ToxBackground::SetGradient(const QColor& colour) {
    gradient_.SetFirstColor(colour);
    emit Changed();
}

// The dither flag is copied silently, and the style emits Changed only if it differs.
void ToxBackground::Assign(const ToxBackground& other) {
    ditherDown_ = other.ditherDown_;
    SetStyle(other.style_);
    picture_->Assign(*other.picture_);
}

ToxCustomGraphicButton::ToxCustomGraphicButton(ToxCustomButton* owner)
    : QObject(owner),
      owner_(owner),
      pictureUp_(new Picture(this)),
      pictureOver_(new Picture(this)),
      pictureDown_(new Picture(this)),
      pictureDisabled_(new Picture(this)),
      background_(new ToxBackground(this)),
      bevels_{SysColor(SysColour::BtnHighlight), SysColor(SysColour::Light3D), SysColor(SysColour::BtnShadow),
              SysColor(SysColour::DkShadow3D)} {
    // Each state picture reports which one changed, so PictureChanged can drop only the cache
    // slots that show it. A change to the disabled picture only repaints and leaves the cache as
    // it is.
    for (Picture* pic : {pictureUp_, pictureOver_, pictureDown_})
        connect(pic, &Picture::Changed, this, [this, pic] { PictureChanged(pic); });
    connect(pictureDisabled_, &Picture::Changed, this, &ToxCustomGraphicButton::Repaint);
    connect(background_, &ToxBackground::Changed, this, [this] {
        ClearCache();
        Repaint();
    });
    ResolveButtonStyle(bsAuto);
}

ToxCustomGraphicButton::~ToxCustomGraphicButton() = default;

void ToxCustomGraphicButton::Repaint() { owner_->update(); }

void ToxCustomGraphicButton::ResolveButtonStyle(ToxBtnStyle style) {
    // The styleResolved_ check lets the first call through even when the style matches the stored
    // one, so the effective style is computed at least once.
    if (style == style_ && styleResolved_) return;
    style_ = style;
    effectiveStyle_ = style == bsAuto ? PlatformAutoStyle() : style;
    styleResolved_ = true;
    ClearCache();
    Repaint();
}

void ToxCustomGraphicButton::SetOptions(ToxbOptions options) {
    // Turning caching off also frees the wide cache image.
    if (!(options & oxbCacheImages)) cache_ = QImage();
    Set(options_, options);
}

void ToxCustomGraphicButton::SetImages(const QList<QPixmap>& images) {
    images_ = images;
    ClearCache();
    Repaint();
}

void ToxCustomGraphicButton::SetBevels(const BevelColours& c) {
    bevels_ = c;
    ClearCache();
    Repaint();
}

// Does not clear the cache, because the press state only selects which slot Paint uses.
void ToxCustomGraphicButton::SetPressState(int state) {
    if (state == pressState_) return;
    pressState_ = state;
    Repaint();
}

// ---- hover, press, toggle ----

bool ToxCustomGraphicButton::HoverLit() const {
    // True when hovering changes the look: for these three styles, for a grayed button, or when
    // both an over picture and an up picture exist.
    return effectiveStyle_ == bsWin97 || effectiveStyle_ == bsBorderless || effectiveStyle_ == bsShaped || grayed_ ||
           (pictureOver_->HasGraphic() && pictureUp_->HasGraphic());
}

bool ToxCustomGraphicButton::UnderPointer() const {
    // Reads the live cursor position rather than an event position. This is why it still works
    // after a modal menu has closed.
    return owner_->isVisible() && HitTest(owner_->mapFromGlobal(QCursor::pos()));
}

void ToxCustomGraphicButton::SetMouseOver(bool on) {
    if (on == mouseOver_) return;
    mouseOver_ = on;
    ChooseAnimation();
}

void ToxCustomGraphicButton::MouseEnter() {
    // Ignored while a press is tracked, because MouseMove sets the hover flag itself during a
    // drag.
    if (mouseOver_ || tracking_ || !owner_->isEnabled()) return;
    SetMouseOver(true);
    if (HoverLit()) Repaint();
    emit OnMouseEnter();
}

void ToxCustomGraphicButton::MouseLeave() {
    if (!mouseOver_ || tracking_ || !owner_->isEnabled()) return;
    SetMouseOver(false);
    if (HoverLit()) Repaint();
    emit OnMouseLeave();
}

// Borderless and shaped buttons answer only over the picture, the caption (when a 3-D font is set)
// and the combo arrow square. Every other style answers over the whole widget. pictureRect_ and
// captionRect_ come from the last Paint.
bool ToxCustomGraphicButton::HitTest(const QPoint& pos) const {
    const int w = owner_->width(), h = owner_->height();
    if (effectiveStyle_ != bsBorderless && effectiveStyle_ != bsShaped)
        return pos.x() >= 0 && pos.x() < w && pos.y() >= 0 && pos.y() < h;
    if (pictureRect_.contains(pos)) return true;
    if (font3D_ != fsNone && captionRect_.contains(pos)) return true;
    if (buttonType_ == oxbCombo) {
        const QRect arrow(w - ComboArrowWidth, (h - ComboArrowWidth) / 2, ComboArrowWidth, ComboArrowWidth);
        if (arrow.contains(pos)) return true;
    }
    return false;
}

void ToxCustomGraphicButton::MouseDown(const QPoint& pos) {
    if (!owner_->isEnabled() || !HitTest(pos)) return;
    pressState_ = psPressed;
    tracking_ = true;
    ChooseAnimation();
    // Menu buttons, and combo buttons pressed right of the arrow split, open the menu during the
    // press itself.
    if (buttonType_ == oxbMenu || (buttonType_ == oxbCombo && pos.x() > owner_->width() - ComboArrowWidth)) {
        if (buttonType_ == oxbCombo) pressState_ = psComboArrow;
        Repaint();
        // Paints synchronously, so the pressed face is on screen before the menu opens.
        owner_->repaint();
        // exec blocks until the menu closes. The press is then over, and hover is read from the
        // cursor again because the pointer may have moved meanwhile.
        ShowButtonMenu();
        pressState_ = psUp;
        tracking_ = false;
        mouseOver_ = UnderPointer();
    }
    Repaint();
    // tracking_ is already false after the menu path, so only a plain repeat press starts the
    // timer. A new timer replaces any earlier one. The first tick comes after initDelay_, and
    // RepeatTimerTick switches the interval to delay_.
    if (buttonType_ == oxbRepeat && tracking_) {
        repeatTimer_ = std::make_unique<QTimer>();
        connect(repeatTimer_.get(), &QTimer::timeout, this, &ToxCustomGraphicButton::RepeatTimerTick);
        repeatTimer_->start(initDelay_);
    }
}

void ToxCustomGraphicButton::MouseMove(const QPoint& pos) {
    if (!tracking_) {
        // Without a press, only borderless buttons react to moves. Their hit area is smaller than
        // the widget, so enter and leave are derived here from HitTest.
        if (effectiveStyle_ == bsBorderless) HitTest(pos) ? MouseEnter() : MouseLeave();
        return;
    }
    // While pressed, dragging out shows the button up and dragging back in shows it down.
    const bool inside = HitTest(pos);
    const int state = inside ? psPressed : psUp;
    SetMouseOver(inside);
    if (state != pressState_) {
        pressState_ = state;
        ChooseAnimation();
        Repaint();
    }
}

void ToxCustomGraphicButton::ExchangeUpAndDown(ToxCustomGraphicButton* b) {
    // The swap goes through a temporary picture, and each Assign may trigger PictureChanged. The
    // flag flips on each swap, so an odd count can be undone at release.
    Picture swap;
    swap.Assign(*b->pictureUp_);
    b->pictureUp_->Assign(*b->pictureDown_);
    b->pictureDown_->Assign(swap);
    b->picturesExchanged_ = !b->picturesExchanged_;
}

void ToxCustomGraphicButton::RepeatTimerTick() {
    if (!repeatTimer_) return;
    // The first tick switches from the initial delay to the repeat delay.
    repeatTimer_->setInterval(delay_);
    // While the pointer is dragged outside, ticks keep coming but do nothing until it returns.
    if (pressState_ != psPressed || !tracking_) return;
    // Each tick swaps the two pictures, so the pressed face alternates between them.
    if (pictureUp_->HasGraphic() && pictureDown_->HasGraphic()) ExchangeUpAndDown(this);
    ClearCache();
    Repaint();
    QString failure;
    try {
        owner_->Click();
        return;
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = QStringLiteral("The command of the button failed.");
    }
    // A click that fails ends the repeat: the button comes up and the error is shown.
    repeatTimer_.release()->deleteLater();
    tracking_ = false;
    pressState_ = psUp;
    if (picturesExchanged_) ExchangeUpAndDown(this);
    ChooseAnimation();
    ClearCache();
    Repaint();
    core::MessageDlgCentered(failure, core::mtError, {core::mbOK}, core::mbOK, 0, owner_->window());
}

void ToxCustomGraphicButton::MouseUp(const QPoint& pos) {
    repeatTimer_.reset();
    if (!tracking_) return;
    tracking_ = false;
    // Repeat buttons already clicked on each tick, so releasing one never clicks again.
    const bool clicked = HitTest(pos) && buttonType_ != oxbRepeat;
    pressState_ = psUp;
    if (!clicked) SetMouseOver(false);
    if (buttonType_ == oxbRepeat && picturesExchanged_) ExchangeUpAndDown(this);
    if (buttonType_ == oxbToggle) {
        // SetValue can refuse to raise the toggle. The check after it therefore reads value_
        // rather than assuming the flip took effect.
        if (clicked) SetValue(!value_);
        // A toggle that stays down (not released, or refused) shows down again.
        if (value_) pressState_ = psToggled;
    }
    ChooseAnimation();
    Repaint();
    // The click comes last, after the state has settled and a repaint has been requested.
    if (clicked) owner_->Click();
}

void ToxCustomGraphicButton::SetValue(bool down) {
    // Any button that is not a toggle is held at false.
    if (buttonType_ != oxbToggle) down = false;
    if (down == value_) return;
    // A toggle can be raised here only when its group allows no selection. Otherwise it stays down
    // until a sibling goes down and calls ButtonPressed.
    if (!down && !groupAllowNoSel_) return;
    value_ = down;
    emit OnChange();
    pressState_ = down ? psToggled : psUp;
    ClearCache();
    Repaint();
    if (!down || !owner_->parentWidget()) return;
    // Only direct children of the same parent are told, and each checks the group number itself.
    const auto siblings = owner_->parentWidget()->findChildren<ToxCustomButton*>(Qt::FindDirectChildrenOnly);
    for (ToxCustomButton* sibling : siblings)
        if (sibling != owner_) sibling->Painter()->ButtonPressed(group_, this);
}

void ToxCustomGraphicButton::ButtonPressed(int group, ToxCustomGraphicButton* sender) {
    // Only a down toggle in the sender's group reacts, and only while the sender is down. It
    // copies the sender's groupAllowNoSel_, so the setting spreads through the group.
    if (sender == this || buttonType_ != oxbToggle || group != group_ || !value_ || !sender->value_) return;
    value_ = false;
    pressState_ = psUp;
    groupAllowNoSel_ = sender->groupAllowNoSel_;
    emit OnChange();
    ClearCache();
    Repaint();
}

void ToxCustomGraphicButton::ShowButtonMenu() {
    QMenu* menu = owner_->PopupMenu();
    if (!menu) return;
    // The menu opens at the owner's bottom-left corner, in global coordinates.
    menu->exec(owner_->mapToGlobal(QPoint(0, owner_->height())));
}

void ToxCustomGraphicButton::EnabledChanged() {
    // A disabled button never counts as hovered.
    mouseOver_ = owner_->isEnabled() && UnderPointer();
    ClearCache();
    Repaint();
}

// ---- animation ----

void ToxCustomGraphicButton::ChooseAnimation() {
    // Priority is down graphic while pressed, then up when not hovered, then over when hovered.
    // Hovering without an over graphic leaves the current animation running.
    if (pressState_ == psPressed && pictureDown_->HasGraphic())
        SetAnimationState(3);
    else if (!mouseOver_)
        SetAnimationState(1);
    else if (pictureOver_->HasGraphic())
        SetAnimationState(2);
}

void ToxCustomGraphicButton::SetAnimate(bool on) {
    if (on == animate_) return;
    animate_ = on;
    SetAnimationState(on ? (mouseOver_ ? 2 : 1) : 0);
    ClearCache();
    Repaint();
}

Picture* ToxCustomGraphicButton::AnimatedPicture() const {
    switch (animationState_) {
    case 1: return pictureUp_;
    case 2: return pictureOver_;
    case 3: return pictureDown_;
    default: return nullptr;
    }
}

// States 1 to 3 stand for the up, over and down pictures. Any of them falls to 0 unless the button
// is animated, visible, enabled and parented, and its graphic is non-empty with animation on.
void ToxCustomGraphicButton::SetAnimationState(int state) {
    if (state >= 1 && state <= 3) {
        Picture* pic = state == 1 ? pictureUp_ : state == 2 ? pictureOver_ : pictureDown_;
        ToxAnimatedGraphic* g = pic->Graphic();
        if (animate_ && owner_->isVisible() && owner_->isEnabled() && owner_->parentWidget() && g && !g->Empty() &&
            g->GetAnimate()) {
            if (!animationTimer_) {
                // One 20 ms timer is created on first use and serves every state.
                animationTimer_ = new QTimer(this);
                animationTimer_->setInterval(20);
                connect(animationTimer_, &QTimer::timeout, this, &ToxCustomGraphicButton::ButtonAnimationTick);
            }
            animationState_ = state;
            // A non-looping graphic is reset each time its state is chosen.
            if (!g->GetLoop()) g->AniReset();
            animationTimer_->start();
            return;
        }
        state = 0;
    }
    animationState_ = 0;
    if (animationTimer_) animationTimer_->stop();
}

void ToxCustomGraphicButton::ButtonAnimationTick() {
    Picture* pic = AnimatedPicture();
    ToxAnimatedGraphic* g = pic ? pic->Graphic() : nullptr;
    if (!g) return SetAnimationState(0);
    g->AniStep();
    // A non-looping graphic stops on its last frame. With 5 frames, it stops once the current
    // frame reaches 4.
    if (!g->GetLoop() && g->GetCurrentFrame() >= g->GetFrameCount() - 1) SetAnimationState(0);
}

void ToxCustomGraphicButton::PictureChanged(Picture* picture) {
    // While animating, a change to the animated picture drops only slot 2 (pressed), or slot 1 or
    // 0 by hover. Slots 3 and 4 are dropped too when the button is default or focused. Bit i
    // stands for slot i.
    if (animationState_ != 0 && picture == AnimatedPicture()) {
        if (animationState_ == 3) {
            cacheValid_ &= ~(1u << 2);
        } else {
            cacheValid_ &= ~(1u << (mouseOver_ ? 1 : 0));
            if (default_ || focused_) cacheValid_ &= ~((1u << 3) | (1u << 4));
        }
    } else {
        // Any other picture change invalidates every slot.
        ClearCache();
    }
    Repaint();
}

// ---- drawing ----

void ToxCustomGraphicButton::Paint(QPainter& facePainter) {
    const int w = owner_->width(), h = owner_->height();
    if (w <= 0 || h <= 0) return;
    Face f;
    f.client = QRect(0, 0, w, h);
    f.pressed = pressState_ == psPressed;
    f.toggled = pressState_ == psToggled;
    const bool enabled = owner_->isEnabled();
    // The slots are 0 normal, 1 hover-lit, 2 pressed, 3 default, 4 focused, 5 disabled and 6 combo
    // arrow down. A toggled face uses the normal slots; SetValue and ButtonPressed clear the cache
    // when the value changes.
    f.drawState = !enabled ? dsDisabled : f.pressed ? dsPressed : pressState_ == psComboArrow ? dsComboArrow : dsNormal;
    int slot = 0;
    switch (f.drawState) {
    case dsDisabled: slot = 5; break;
    case dsPressed: slot = 2; break;
    case dsComboArrow: slot = 6; break;
    default:
        slot = focused_                                     ? 4
               : default_ && (focusStyle_ & fsDefault)      ? 3
               : mouseOver_ && HoverLit()                   ? 1
                                                            : 0;
    }
    f.text = owner_->text();
    // The caption is part of every cached face, so new text empties the cache.
    if (f.text != cachedText_) {
        cachedText_ = f.text;
        ClearCache();
    }
    // A clear background is painted straight onto the caller's painter and never cached, since
    // whatever lies behind shows through.
    const bool clear = background_->Style() == oxbClear;
    const bool caching = (options_ & oxbCacheImages) && !clear;
    // Slot i lives at x = i × w. For w = 80, slot 4 covers x 320 to 399. A size change reallocates
    // the image and marks every slot invalid.
    if (caching && cache_.size() != QSize(w * CacheSlots, h)) {
        cache_ = QImage(w * CacheSlots, h, QImage::Format_ARGB32_Premultiplied);
        cacheValid_ = 0;
    }
    if (caching && CacheSlotValid(slot)) {
        facePainter.drawImage(QPoint(0, 0), cache_, QRect(slot * w, 0, w, h));
        return;
    }

    QImage work;
    if (!clear) work = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p;
    if (!clear) p.begin(&work);
    QPainter& painter = clear ? facePainter : p;
    painter.save();

    f.buttonColour = owner_->palette().color(QPalette::Window);
    f.textColour = enabled ? owner_->palette().color(QPalette::ButtonText) : QColor(0x80, 0x80, 0x80);

    // The picture for this state.
    const bool small = options_ & oxbSmallIcons;
    bool fromDisabled = false;
    // An image list takes precedence over the pictures. An out-of-range index leaves no picture,
    // but it still counts as a bitmap.
    if (!images_.isEmpty()) {
        if (imageIndex_ >= 0 && imageIndex_ < images_.size())
            f.picture = TransparentBitmap(images_[imageIndex_].toImage());
        f.bitmap = true;
    } else {
        const Picture* pic = pictureOver_;
        // A height above 1 marks a usable image. Down wins while pressed or toggled on; otherwise
        // over wins while hovered or focused, then up. A usable disabled picture overrides all of
        // these.
        if ((f.drawState == dsPressed || value_) && pictureDown_->Height() > 1)
            pic = pictureDown_;
        else if ((mouseOver_ || focused_) && pictureOver_->HasGraphic())
            pic = pictureOver_;
        else if (pictureUp_->HasGraphic())
            pic = pictureUp_;
        if (!enabled && pictureDisabled_->Height() > 1) {
            pic = pictureDisabled_;
            fromDisabled = true;
        }
        if (pic->HasGraphic() && pic->Height() > 1) {
            f.picture = pic->Render(small);
            f.bitmap = pic->kind() == Picture::Kind::Bitmap;
        }
    }
    // Pictures 1 pixel high or less are dropped.
    if (!f.picture.isNull() && f.picture.height() <= 1) f.picture = QImage();
    const QSize picSize = f.picture.size();
    // The picture rectangle is kept, because HitTest and the effects reuse it.
    pictureRect_ = QRect(PlaceAlong(w, picSize.width(), pictureX_), PlaceAlong(h, picSize.height(), pictureY_),
                         picSize.width(), picSize.height());

    DrawBackground(painter, f.client);

    const bool effects = !(options_ & oxbNoPicEffects);
    if (effects && !f.picture.isNull()) {
        // A disabled picture of its own gets the normal effects. Without one, the picture is
        // embossed: highlight at (1,1), shadow at (-1,-1), then the face colour on top, all
        // shifted by the press offset.
        if (!enabled && fromDisabled) {
            DrawPictureWithEffects(painter, f);
        } else if (!enabled) {
            const QPoint o = f.pressed ? QPoint(2, 2) : f.toggled ? QPoint(1, 1) : QPoint(0, 0);
            painter.drawImage(pictureRect_.topLeft() + QPoint(1, 1) + o, silhouette(f.picture, bevels_.highlight));
            painter.drawImage(pictureRect_.topLeft() + QPoint(-1, -1) + o, silhouette(f.picture, bevels_.shadow));
            painter.drawImage(pictureRect_.topLeft() + o, silhouette(f.picture, f.buttonColour));
        } else if ((!grayed_ || mouseOver_) && shadowColor_ != f.buttonColour && effectiveStyle_ != bsShaped) {
            // The drop shadow sits 2 pixels off, 3 when toggled and 4 when pressed, but always 2
            // when borderless.
            int d = f.pressed ? 4 : f.toggled ? 3 : 2;
            if (effectiveStyle_ == bsBorderless) d = 2;
            painter.drawImage(pictureRect_.topLeft() + QPoint(d, d), silhouette(f.picture, shadowColor_));
        }
    }

    QFont font = owner_->font();
    if (focusStyle_ & fsBoldFont) font.setBold(focused_ || default_);
    painter.setFont(font);
    // Layout comes before the focus mark, which may frame captionRect_.
    LayoutCaption(painter, f.client, f);
    if (focused_) DrawFocus(painter, f.client, f);
    DrawCaption(painter, f);
    DrawFrame(painter, f.client, f);

    // The enabled picture is drawn last, over the caption and frame. With effects off, it is drawn
    // plain even when disabled.
    if (!f.picture.isNull()) {
        if (!effects)
            painter.drawImage(pictureRect_.topLeft(), f.picture);
        else if (enabled)
            DrawPictureWithEffects(painter, f);
    }
    painter.restore();
    if (!clear) {
        p.end();
        if (caching) {
            QPainter c(&cache_);
            // Source mode replaces the slot's old pixels instead of blending with them.
            c.setCompositionMode(QPainter::CompositionMode_Source);
            c.drawImage(slot * w, 0, work);
        }
        facePainter.drawImage(0, 0, work);
    }
    cacheValid_ |= 1u << slot;
}

void ToxCustomGraphicButton::DrawBackground(QPainter& p, const QRect& client) const {
    const QColor colour = owner_->palette().color(QPalette::Window);
    const Picture* pic = background_->BackgroundPicture();
    switch (background_->Style()) {
    // A clear background also skips the dither.
    case oxbClear: return;
    case oxbSolid: p.fillRect(client, colour); break;
    case oxbPictureClip:
        p.fillRect(client, colour);
        if (pic->HasGraphic())
            p.drawImage(PlacePicture(pic->DrawSize(), client, 0, 0).topLeft(), pic->Render());
        break;
    case oxbPictureStretch:
        p.fillRect(client, colour);
        if (pic->HasGraphic()) p.drawImage(client, pic->Render());
        break;
    case oxbPicturePattern:
        p.fillRect(client, colour);
        if (pic->HasGraphic()) p.drawTiledPixmap(client, QPixmap::fromImage(pic->Render()));
        break;
    case oxbGradient:
    case oxbVertGradient: {
        // A fresh 128-step gradient runs from the background's gradient colour to the window
        // colour.
        TGradient g;
        g.SetFirstColor(background_->Gradient());
        g.SetLastColor(colour);
        if (background_->Style() == oxbGradient)
            g.FillHorizontal(p, client, client);
        else
            g.FillVertical(p, client);
        break;
    }
    }
    // Shown while toggled down and not hovered. The XOR and then the inversion give NOT(dest XOR
    // pattern): white pattern pixels leave the background as it was, and over a face-coloured
    // background the face pixels turn white, giving a checkerboard.
    if (background_->DitherDown() && value_ && !mouseOver_) {
        p.save();
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(client, QBrush(ditherPattern()));
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(client, Qt::black);
        p.restore();
    }
}

void ToxCustomGraphicButton::LayoutCaption(QPainter& p, const QRect& client, Face& f) {
    if (f.text.isEmpty()) {
        // An empty caption rectangle makes DrawCaption and HitTest skip the caption.
        captionRect_ = QRect();
        captionFlags_ = 0;
        return;
    }
    QRect r = client;
    // The caption follows the press offset, except in the shadow font style.
    if (font3D_ != fsShadow) r.translate(f.pressed ? QPoint(2, 2) : f.toggled ? QPoint(1, 1) : QPoint(0, 0));
    int flags = Qt::TextShowMnemonic;
    if (textAngle_ != 0) {
        flags |= Qt::AlignLeft;
    } else if (multiLine_) {
        flags |= Qt::TextWordWrap;
        // A positive textX_ aligns left with that margin on the right. Zero centres with a 2 pixel
        // margin. A negative value aligns right and pulls the right edge in.
        if (textX_ >= 1) {
            flags |= Qt::AlignLeft;
            r.setRight(r.right() - textX_);
        } else if (textX_ == 0) {
            flags |= Qt::AlignHCenter;
            r.setRight(r.right() - 2);
        } else {
            flags |= Qt::AlignRight;
            r.setRight(r.right() + textX_);
        }
    } else {
        flags |= Qt::TextSingleLine | Qt::AlignHCenter;
    }
    captionFlags_ = flags;
    QString text = f.text;
    // In multi-line captions, "||" marks a line break.
    if (multiLine_) text.replace(QLatin1String("||"), QLatin1String("\n"));
    // Measured without horizontal alignment, so the box starts at the left; the width is at least
    // 1.
    QRect m = p.fontMetrics().boundingRect(QRect(r.left(), r.top(), qMax(r.width(), 1), r.height()),
                                           flags & ~Qt::AlignHCenter & ~Qt::AlignRight, text);
    m.moveTopLeft(r.topLeft());
    if (textAngle_ != 0) m.setRight(m.bottom());
    m.adjust(0, 0, 4, 2);
    const int tw = m.width(), th = m.height();
    const int cw = client.width(), ch = client.height();
    // Zero centres, positive offsets from the left or top, and negative from the right or bottom.
    // With a 100 wide client and a 40 wide box, textX_ 0 moves by 30 and -5 moves by 55.
    m.translate(textX_ == 0 ? (cw - tw) / 2 : textX_ > 0 ? textX_ : textX_ + cw - tw,
                textY_ == 0 ? (ch - th) / 2 : textY_ > 0 ? textY_ : textY_ + ch - th);
    captionRect_ = m;
}

void ToxCustomGraphicButton::DrawCaption(QPainter& p, const Face& f) const {
    if (captionRect_.isNull()) return;
    QString text = f.text;
    // Unlike LayoutCaption, this replaces "||" in every caption, single-line ones included.
    text.replace(QLatin1String("||"), QLatin1String("\n"));
    for (const TextLayer& layer : CaptionLayers(font3D_, f.pressed)) {
        // Layer colour 'H' takes the bevel highlight, 'S' the bevel shadow, and any other the text
        // colour.
        p.setPen(layer.colour == 'H' ? bevels_.highlight : layer.colour == 'S' ? bevels_.shadow : f.textColour);
        if (textAngle_ == 0) {
            p.drawText(captionRect_.translated(layer.offset), captionFlags_, text);
        } else {
            p.save();
            // Rotated text turns about the caption centre. It is drawn centred on the baseline,
            // with the mnemonic ampersands removed.
            p.translate(QRectF(captionRect_).center() + layer.offset);
            p.rotate(-textAngle_);
            const int tw = p.fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&')));
            p.drawText(QPoint(-tw / 2, 0), QString(text).remove(QLatin1Char('&')));
            p.restore();
        }
    }
}

void ToxCustomGraphicButton::DrawFocus(QPainter& p, const QRect& client, const Face& f) const {
    QRect r;
    // The text focus style frames the caption only when it is unrotated and no outline is asked
    // for. Otherwise an inset rectangle is used, with the inset depending on the style.
    if ((focusStyle_ & fsText) && textAngle_ == 0 && !(focusStyle_ & fsOutline)) {
        r = captionRect_;
    } else if ((focusStyle_ & fsOutline) || (focusStyle_ & fsText)) {
        int inset = 0;
        switch (effectiveStyle_) {
        case bsWin31: inset = (focusStyle_ & fsDefault) ? 5 : 4; break;
        case bsWin95:
        case bsInset:
        case bsWin97: inset = 4; break;
        case bsOmbrel: inset = 3; break;
        default: break;
        }
        r = client.adjusted(inset, inset, -inset, -inset);
        if (f.pressed && (effectiveStyle_ == bsWin31 || effectiveStyle_ == bsInset)) r.translate(1, 1);
    }
    if (r.isEmpty()) return;
    p.save();
    p.setPen(QPen(f.textColour, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // A 1 pixel pen outlines width + 1 pixels, hence the shrink by 1.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.restore();
}

void ToxCustomGraphicButton::DrawFrame(QPainter& p, const QRect& client, const Face& f) const {
    const bool isDefault = (focused_ || default_) && (focusStyle_ & fsDefault);
    const bool enabled = owner_->isEnabled();
    if (buttonType_ != oxbCombo) {
        DrawButtonFrame(p, client, ButtonFrame(effectiveStyle_, f.pressed, f.toggled, isDefault, mouseOver_, enabled),
                        bevels_);
        return;
    }
    const bool arrowDown = f.drawState == dsComboArrow;
    const int split = client.right() + 1 - ComboArrowWidth;
    // The main part grows by 1 pixel into the arrow column when exactly one of the two parts is
    // pressed.
    const QRect main(client.left(), client.top(), split - client.left() + (f.pressed != arrowDown ? 1 : 0),
                     client.height());
    const QRect arrow(split, client.top(), ComboArrowWidth, client.height());
    const int w = arrow.width(), hb = arrow.bottom() + 1;
    const int lift = arrowDown ? 0 : 1;
    // For a 16 wide arrow at height 24, the points are (left+4, 11), (left+10, 11) and the tip
    // (left+7, 15) when up. A pressed arrow drops by 1 pixel.
    const QPoint tri[3] = {{arrow.left() + w / 3 - lift, hb / 2 - lift},
                           {arrow.right() + 1 - w / 3 - lift, hb / 2 - lift},
                           {arrow.left() + w / 2 - lift, hb / 2 + w / 4 - lift}};
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(SysColor(SysColour::BtnText));
    p.drawPolygon(tri, 3);
    p.restore();
    DrawButtonFrame(p, main, ButtonFrame(effectiveStyle_, f.pressed, f.toggled, isDefault, mouseOver_, enabled),
                    bevels_);
    DrawButtonFrame(p, arrow, ButtonFrame(effectiveStyle_, arrowDown, false, isDefault, mouseOver_, enabled), bevels_);
}

void ToxCustomGraphicButton::DrawPictureWithEffects(QPainter& p, const Face& f) const {
    QPoint move;
    const bool down = f.pressed || f.toggled;
    // Without a distinct shadow colour, the picture only follows the press offset. Borderless
    // pictures also lift by (-1,-1) while hovered.
    if (shadowColor_ == f.buttonColour) {
        move = f.pressed ? QPoint(2, 2) : f.toggled ? QPoint(1, 1) : QPoint();
    } else if (effectiveStyle_ == bsBorderless) {
        if (mouseOver_) move = QPoint(-1, -1);
        move += f.pressed ? QPoint(2, 2) : f.toggled ? QPoint(1, 1) : QPoint();
    } else if (effectiveStyle_ == bsShaped) {
        // Shaped pictures get silhouette rims: shadow below-right and highlight above-left,
        // mirrored when down. An outer ring at twice the offset is added while hovered, toggled or
        // focused.
        if (down) move = QPoint(1, 1);
        const int d = down ? -1 : 1;
        const QPoint at = pictureRect_.topLeft() + move;
        const bool outer = mouseOver_ || f.toggled || focused_;
        if (outer) {
            p.drawImage(at + QPoint(2 * d, 2 * d), silhouette(f.picture, bevels_.dkShadow));
            p.drawImage(at - QPoint(2 * d, 2 * d), silhouette(f.picture, bevels_.highlight));
        }
        p.drawImage(at + QPoint(d, d), silhouette(f.picture, bevels_.shadow));
        p.drawImage(at - QPoint(d, d), silhouette(f.picture, outer ? bevels_.light : bevels_.highlight));
    }
    // The picture is greyed only when grayed_ is set and nothing else draws attention: no hover,
    // no focus, no default look.
    const bool grey = grayed_ && !mouseOver_ && !focused_ && !(default_ && (focusStyle_ & fsDefault));
    QImage image = f.picture;
    if (grey) {
        // Pictures that are not bitmaps are flattened onto white first, so their transparency is
        // lost before greying.
        if (!f.bitmap) {
            QImage onWhite(image.size(), QImage::Format_RGB32);
            onWhite.fill(Qt::white);
            QPainter w(&onWhite);
            w.drawImage(0, 0, image);
            w.end();
            image = onWhite;
        }
        image = GrayPicture(image);
    }
    p.drawImage(pictureRect_.topLeft() + move, image);
}

}  // namespace skin
