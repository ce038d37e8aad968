/*
 * Declares the settings of a picture button's background and the painter that draws the button
 * face. Most setters go through the private Set template: an equal value is left alone, and any
 * other value drops every cache slot and then repaints, so assigning the current value costs
 * nothing. The drawn face is kept in one QImage, with a bitmask that marks which of the CacheSlots
 * slots still hold valid pictures. ClearCache only zeroes that mask, and the owning button calls
 * it on resize and on font, palette or style changes. The owning button passes mouse, key and
 * timer input in through the Mouse*, tick and SetPressState methods.
 */
#pragma once
// The painter of the picture push button: it owns the pictures, the background and
// the caption layout, keeps the hover, press and toggle state that the mouse changes,
// and draws the whole face in one of nine frame styles. The windowed button
// (ToxCustomButton) creates one, hands it its mouse events and paints through it.
#include "skin/button_face.h"
#include "skin/gradient.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>

#include <memory>

class QPainter;
class QTimer;

namespace skin {

class Picture;
class ToxCustomButton;

// The background settings of a picture button.
class ToxBackground : public QObject {
    Q_OBJECT
public:
    // The constructor body is defined elsewhere, and so is the starting value of picture_, which
    // has no initializer here.
    explicit ToxBackground(QObject* parent = nullptr);

    ToxBackgroundStyle Style() const { return style_; }
    void SetStyle(ToxBackgroundStyle style);
    Picture* BackgroundPicture() const { return picture_; }
    bool DitherDown() const { return ditherDown_; }
    // Assigns the flag directly and emits no Changed, so the button is not repainted until
    // something else triggers a paint.
    void SetDitherDown(bool on) { ditherDown_ = on; }
    // Reports only the first colour of the gradient. The last colour is read through Gradients().
    QColor Gradient() const { return gradient_.FirstColor(); }
    void SetGradient(const QColor& colour);
    // Returns a mutable reference, so edits made through it do not pass through SetGradient.
    TGradient& Gradients() { return gradient_; }
    // Copies the dither flag, the style and the picture.
    void Assign(const ToxBackground& other);

signals:
    void Changed();  // the button repaints

private:
    // A new background starts solid and dithered.
    ToxBackgroundStyle style_ = oxbSolid;
    Picture* picture_;
    bool ditherDown_ = true;
    TGradient gradient_;
};

class ToxCustomGraphicButton : public QObject {
    Q_OBJECT
public:
    // The press states are plain ints, so SetPressState and PressState accept any of these values
    // and nothing else enforces the range.
    enum PressStates { psUp = 0, psPressed = 2, psToggled = 3, psComboArrow = 4 };
    static constexpr int ComboArrowWidth = 14;
    // The number of bits of cacheValid_ in use. CacheSlotValid and ClearCache work on this mask.
    static constexpr int CacheSlots = 7;

    explicit ToxCustomGraphicButton(ToxCustomButton* owner);
    ~ToxCustomGraphicButton() override;

    // Properties; every setter but those of ButtonType, Delay and InitDelay repaints.
    ToxBtnStyle Style() const { return style_; }
    // Has no logic of its own and forwards to ResolveButtonStyle. The style actually used is read
    // through EffectiveStyle, which is a separate member from style_.
    void SetStyle(ToxBtnStyle style) { ResolveButtonStyle(style); }
    void ResolveButtonStyle(ToxBtnStyle style);
    ToxBtnStyle EffectiveStyle() const { return effectiveStyle_; }
    ToxButtonType ButtonType() const { return buttonType_; }
    void SetButtonType(ToxButtonType type) { buttonType_ = type; }
    Picture* PictureUp() const { return pictureUp_; }
    Picture* PictureOver() const { return pictureOver_; }
    Picture* PictureDown() const { return pictureDown_; }
    Picture* PictureDisabled() const { return pictureDisabled_; }
    int PictureX() const { return pictureX_; }
    int PictureY() const { return pictureY_; }
    void SetPictureX(int v) { Set(pictureX_, v); }
    void SetPictureY(int v) { Set(pictureY_, v); }
    int TextX() const { return textX_; }
    int TextY() const { return textY_; }
    void SetTextX(int v) { Set(textX_, v); }
    void SetTextY(int v) { Set(textY_, v); }
    int TextAngle() const { return textAngle_; }
    // Clamps before Set compares the values. Setting 400 stores 360 and setting -10 stores 0. If
    // the stored angle is already 360, setting 400 neither clears the cache nor repaints.
    void SetTextAngle(int degrees) { Set(textAngle_, qBound(0, degrees, 360)); }
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool on) { Set(multiLine_, on); }
    TFontStyle Font3D() const { return font3D_; }
    void SetFont3D(TFontStyle effect) { Set(font3D_, effect); }
    TFocusStyle FocusStyle() const { return focusStyle_; }
    void SetFocusStyle(TFocusStyle styles) { Set(focusStyle_, styles); }
    ToxbOptions Options() const { return options_; }
    void SetOptions(ToxbOptions options);
    QColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(const QColor& c) { Set(shadowColor_, c); }
    bool Grayed() const { return grayed_; }
    void SetGrayed(bool on) { Set(grayed_, on); }
    int Group() const { return group_; }
    void SetGroup(int group) { Set(group_, group); }
    bool GroupAllowNoSel() const { return groupAllowNoSel_; }
    void SetGroupAllowNoSel(bool on) { Set(groupAllowNoSel_, on); }
    bool Value() const { return value_; }
    void SetValue(bool down);
    quint16 Delay() const { return delay_; }
    quint16 InitDelay() const { return initDelay_; }
    // Both delays are quint16 milliseconds, so neither can exceed 65535.
    void SetDelay(quint16 ms) { delay_ = ms; }
    void SetInitDelay(quint16 ms) { initDelay_ = ms; }
    bool Animate() const { return animate_; }
    void SetAnimate(bool on);
    ToxBackground* Background() const { return background_; }
    const QList<QPixmap>& Images() const { return images_; }
    void SetImages(const QList<QPixmap>& images);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index) { Set(imageIndex_, index); }
    const BevelColours& Bevels() const { return bevels_; }
    void SetBevels(const BevelColours& colours);

    // State.
    bool Default() const { return default_; }
    void SetDefault(bool on) { Set(default_, on); }
    bool Focused() const { return focused_; }
    void SetFocused(bool on) { Set(focused_, on); }
    bool MouseOver() const { return mouseOver_; }
    bool Tracking() const { return tracking_; }
    int PressState() const { return pressState_; }
    void SetPressState(int state);
    int AnimationState() const { return animationState_; }
    QTimer* RepeatTimer() const { return repeatTimer_.get(); }
    QTimer* AnimationTimer() const { return animationTimer_; }
    QRect PictureRect() const { return pictureRect_; }
    QRect CaptionRect() const { return captionRect_; }
    // Tests a single bit of the mask, so slot 3 checks 1u << 3 = 8. Slots run from 0 to CacheSlots
    // - 1, and after ClearCache every slot reads false.
    bool CacheSlotValid(int slot) const { return cacheValid_ & (1u << slot); }

    // Mouse behaviour (positions in the button's coordinates).
    void MouseEnter();
    void MouseLeave();
    void MouseDown(const QPoint& pos);
    void MouseMove(const QPoint& pos);
    void MouseUp(const QPoint& pos);
    bool HitTest(const QPoint& pos) const;
    void RepeatTimerTick();
    void ButtonAnimationTick();
    void ShowButtonMenu();
    // The group notification of a toggle that went down.
    void ButtonPressed(int group, ToxCustomGraphicButton* sender);
    // MouseOver from the pointer, after the button was enabled or disabled.
    void EnabledChanged();
    // The animation state from the hover and press state.
    void ChooseAnimation();
    void SetAnimationState(int state);

    void Paint(QPainter& face);
    // Only the validity mask is reset. cache_ keeps its pixels until they are drawn over.
    void ClearCache() { cacheValid_ = 0; }
    void Repaint();

signals:
    void OnMouseEnter();
    void OnMouseLeave();
    void OnChange();

private:
    // T must support == and copy assignment. The cache is cleared before Repaint so that the next
    // paint draws the new value instead of a cached face.
    template <class T>
    void Set(T& member, const T& value) {
        if (member == value) return;
        member = value;
        ClearCache();
        Repaint();
    }
    void PictureChanged(Picture* picture);
    void SetMouseOver(bool on);
    bool HoverLit() const;
    Picture* AnimatedPicture() const;
    bool UnderPointer() const;
    static void ExchangeUpAndDown(ToxCustomGraphicButton* button);

    // LayoutCaption is the only member that takes a Face it can change. The Draw* methods read it
    // as const, so LayoutCaption has to fill it before they use it.
    struct Face;
    void DrawBackground(QPainter& p, const QRect& client) const;
    void LayoutCaption(QPainter& p, const QRect& client, Face& f);
    void DrawCaption(QPainter& p, const Face& f) const;
    void DrawFocus(QPainter& p, const QRect& client, const Face& f) const;
    void DrawFrame(QPainter& p, const QRect& client, const Face& f) const;
    void DrawPictureWithEffects(QPainter& p, const Face& f) const;

    ToxCustomButton* owner_;
    ToxBtnStyle style_ = bsAuto;
    ToxBtnStyle effectiveStyle_ = bsAuto;
    bool styleResolved_ = false;
    ToxButtonType buttonType_ = oxbCommand;
    Picture* pictureUp_;
    Picture* pictureOver_;
    Picture* pictureDown_;
    Picture* pictureDisabled_;
    int pictureX_ = 1, pictureY_ = 1;
    int textX_ = -5, textY_ = -5;
    int textAngle_ = 0;
    bool multiLine_ = false;
    TFontStyle font3D_ = fsNormal;
    TFocusStyle focusStyle_;
    ToxbOptions options_ = oxbCacheImages;
    // Mid grey (128, 128, 128) until SetShadowColor changes it.
    QColor shadowColor_{0x80, 0x80, 0x80};
    bool grayed_ = false;
    int group_ = 0;
    bool groupAllowNoSel_ = false;
    bool value_ = false;
    quint16 delay_ = 200, initDelay_ = 400;
    bool animate_ = false;
    ToxBackground* background_;
    QList<QPixmap> images_;
    int imageIndex_ = -1;
    BevelColours bevels_;

    // Every state flag starts false, so a new button is neither default, focused, hovered nor
    // tracking.
    bool default_ = false, focused_ = false, mouseOver_ = false, tracking_ = false;
    // Auto-repeat has exchanged this button's up and down pictures.
    bool picturesExchanged_ = false;
    int pressState_ = psUp;
    int animationState_ = 0;
    // Owned by the painter. RepeatTimer returns nullptr until a timer is stored here, and the
    // pointer it returns lives only as long as the painter.
    std::unique_ptr<QTimer> repeatTimer_;
    // A plain pointer that starts as nullptr, so callers of AnimationTimer must check it.
    QTimer* animationTimer_ = nullptr;
    QRect pictureRect_, captionRect_;
    int captionFlags_ = 0;

    QImage cache_;
    // One bit per cache slot. A set bit means the slot's picture in cache_ can be reused.
    unsigned cacheValid_ = 0;
    QString cachedText_;
};

}  // namespace skin
