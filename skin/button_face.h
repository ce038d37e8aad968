#pragma once
// The picture button's kinds and the rules of its face that do not depend on a live
// button: the style that "automatic" stands for, the bevels of each frame style, the
// layers of the caption's 3-D effect, picture placing and greying.
#include <QColor>
#include <QFlags>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

class QPainter;

namespace skin {

enum ToxBtnStyle { bsAuto, bsWin31, bsWin95, bsInset, bsOmbrel, bsSpeed, bsWin97, bsBorderless, bsShaped };
enum ToxButtonType { oxbCommand, oxbToggle, oxbRepeat, oxbMenu, oxbCombo };
enum ToxBackgroundStyle {
    oxbSolid,
    oxbClear,
    oxbPictureClip,
    oxbPictureStretch,
    oxbPicturePattern,
    oxbGradient,
    oxbVertGradient
};
enum TFontStyle { fsNone, fsNormal, fsRaised, fsInset, fsRidged, fsGrooved, fsShadow };
enum TFocusStyles { fsDefault = 0x1, fsText = 0x2, fsOutline = 0x4, fsBoldFont = 0x8 };
Q_DECLARE_FLAGS(TFocusStyle, TFocusStyles)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFocusStyle)
enum ToxbOption { oxbCacheImages = 0x1, oxbUsePalette = 0x2, oxbSmallIcons = 0x4, oxbNoPicEffects = 0x8 };
Q_DECLARE_FLAGS(ToxbOptions, ToxbOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(ToxbOptions)

// The style "automatic" resolves to on a system of the given version.
ToxBtnStyle ResolveAutoStyle(bool newStyleControls, int minorVersion);
// The style "automatic" resolves to here: the flat, hover-lit look.
ToxBtnStyle PlatformAutoStyle();

// The four bevel colours of a button.
struct BevelColours {
    QColor highlight, light, shadow, dkShadow;
};

// One step of a button frame: a one-pixel bevel (top/left colour, bottom/right colour,
// each one of 'K', 'H', 'L', 'S') or an L-shaped shadow line along the top and left.
struct FrameStep {
    char top = 0, bottom = 0;
    bool topLeftLine = false;
    bool operator==(const FrameStep&) const = default;
};
std::vector<FrameStep> ButtonFrame(ToxBtnStyle style, bool pressed, bool toggled, bool isDefault, bool hovered,
                                   bool enabled);
// Draws the steps from the outside in; returns the rectangle left inside.
QRect DrawButtonFrame(QPainter& painter, QRect rect, const std::vector<FrameStep>& steps, const BevelColours& c);

// One layer of the caption: drawn at the offset in a bevel colour ('H', 'S') or in
// the caption's own colour ('T').
struct TextLayer {
    QPoint offset;
    char colour = 'T';
    bool operator==(const TextLayer&) const = default;
};
std::vector<TextLayer> CaptionLayers(TFontStyle effect, bool pressed);

// Every pixel becomes (R + G + B) / 3 in all three channels; the bottom-left colour
// (after greying) is left out, unless the image has an alpha channel of its own.
QImage GrayPicture(const QImage& bitmap);
// The background picture's place: X and Y from the left/top when 1 or more, centred
// when 0, from the right/bottom otherwise.
QRect PlacePicture(QSize picture, const QRect& button, int x, int y);
// One coordinate of the picture or caption: from the near edge when above 0, centred
// when 0, from the far edge when below 0.
int PlaceAlong(int clientExtent, int extent, int position);

}  // namespace skin
