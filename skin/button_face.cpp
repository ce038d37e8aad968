/*
 * Turns a button's style and state into data and paints it. A frame is a list of steps, outermost
 * first, and DrawButtonFrame paints them while shrinking the rectangle inward. It returns the
 * space left for the face. Caption effects are lists of offset text layers. The helpers here also
 * grey a picture and place a picture or extent within a button.
 */
#include "skin/button_face.h"

#include "skin/colours.h"
#include "skin/picture.h"

#include <QPainter>

namespace skin {

// New-style controls give bsWin97 at minor version 1 or above and bsWin95 below it. Otherwise the
// result is bsWin31.
ToxBtnStyle ResolveAutoStyle(bool newStyleControls, int minorVersion) {
    if (newStyleControls) return minorVersion >= 1 ? bsWin97 : bsWin95;
    return bsWin31;
}

ToxBtnStyle PlatformAutoStyle() { return ResolveAutoStyle(true, 1); }

// Each step is either a one-pixel bevel, whose letters pick the colours as in DrawButtonFrame, or
// a shadow line on the top and left only. Example: a pressed default bsWin31 button gets K, K,
// line, line.
std::vector<FrameStep> ButtonFrame(ToxBtnStyle style, bool pressed, bool toggled, bool isDefault, bool hovered,
                                   bool enabled) {
    const FrameStep K{'K', 'K'}, line{0, 0, true};
    auto bevel = [](char top, char bottom) { return FrameStep{top, bottom}; };
    const bool down = pressed || toggled;
    std::vector<FrameStep> s;
    switch (style) {
    case bsWin31:
        s.push_back(K);
        if (isDefault) s.push_back(K);
        if (pressed)
            s.insert(s.end(), {line, line});
        else if (toggled)
            s.push_back(line);
        else
            s.insert(s.end(), {bevel('H', 'S'), bevel('H', 'S')});
        break;
    case bsWin95:
        if (down)
            s = isDefault ? std::vector{K, bevel('S', 'S')} : std::vector{bevel('K', 'H'), bevel('S', 'L')};
        else {
            if (isDefault) s.push_back(K);
            s.insert(s.end(), {bevel('H', 'K'), bevel('L', 'S')});
        }
        break;
    case bsInset:
        s = {bevel('S', 'H'), K};
        s.push_back(down ? line : isDefault ? bevel('H', 'K') : bevel('H', 'S'));
        break;
    case bsOmbrel:
        if (down)
            s = {bevel('S', 'H'), bevel('K', 'S')};
        else
            s = {bevel('S', 'K'), isDefault ? bevel('H', 'K') : bevel('H', 'S')};
        break;
    case bsSpeed:
        s = down ? std::vector{bevel('K', 'H'), bevel('S', 'L')} : std::vector{bevel('H', 'K'), bevel('L', 'S')};
        break;
    case bsWin97:
        if (down)
            s = isDefault ? std::vector{K, bevel('S', 'S')} : std::vector{bevel('S', 'H')};
        else if ((hovered || isDefault) && enabled) {
            if (isDefault) s.push_back(K);
            s.push_back(bevel('H', 'S'));
        }
        break;
    case bsAuto:
    case bsBorderless:
    case bsShaped: break;
    }
    return s;
}

// Each bevel step takes the rectangle that Frame3D returns. A line step draws a shadow column and
// row and moves the top-left corner in by one.
QRect DrawButtonFrame(QPainter& painter, QRect rect, const std::vector<FrameStep>& steps, const BevelColours& c) {
    auto colour = [&c](char id) {
        switch (id) {
        case 'H': return c.highlight;
        case 'L': return c.light;
        case 'S': return c.shadow;
        // 'K', and any letter not listed, gives the dark shadow.
        default: return c.dkShadow;
        }
    };
    for (const FrameStep& step : steps) {
        if (step.topLeftLine) {
            painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), c.shadow);
            painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), c.shadow);
            rect.adjust(1, 1, 0, 0);
        } else {
            rect = Frame3D(painter, rect, colour(step.top), colour(step.bottom), 1);
        }
    }
    return rect;
}

// Layers are drawn in order, the last being the caption itself ('T'), and each offset is relative
// to the caption's place. Pressing moves only the shadow effect's shadow, from 2 to 4 pixels.
std::vector<TextLayer> CaptionLayers(TFontStyle effect, bool pressed) {
    const TextLayer text{{0, 0}, 'T'};
    switch (effect) {
    case fsNone: return {};
    case fsNormal: return {text};
    case fsRaised: return {{{-1, -1}, 'H'}, text};
    case fsInset: return {{{1, 1}, 'H'}, text};
    case fsRidged: return {{{1, 1}, 'S'}, {{-1, -1}, 'H'}, text};
    case fsGrooved: return {{{-1, -1}, 'S'}, {{1, 1}, 'H'}, text};
    case fsShadow: return {{pressed ? QPoint(4, 4) : QPoint(2, 2), 'S'}, text};
    }
    return {};
}

QImage GrayPicture(const QImage& bitmap) {
    if (bitmap.isNull()) return bitmap;
    const bool ownAlpha = bitmap.hasAlphaChannel();
    QImage grey = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // Each pixel becomes the mean of its channels with its alpha kept: (30, 60, 90) gives
            // 60.
            const int v = (qRed(line[x]) + qGreen(line[x]) + qBlue(line[x])) / 3;
            line[x] = qRgba(v, v, v, qAlpha(line[x]));
        }
    }
    // A picture without an alpha channel is handed to TransparentBitmap as RGB32.
    return ownAlpha ? grey : TransparentBitmap(grey.convertToFormat(QImage::Format_RGB32));
}

// A position of 1 or more is an offset from the button's edge, and 0 centres. A 20-wide picture at
// x = 0 in a 100-wide button at left 10 goes to 10 + 40 = 50.
QRect PlacePicture(QSize picture, const QRect& button, int x, int y) {
    auto along = [](int start, int extent, int end, int size, int pos) {
        if (pos >= 1) return start + pos;
        if (pos == 0) return start + (extent - size) / 2;
        return end - size - pos;
    };
    return {along(button.left(), button.width(), button.left() + button.width(), picture.width(), x),
            along(button.top(), button.height(), button.top() + button.height(), picture.height(), y),
            picture.width(), picture.height()};
}

// A positive position is used as it is, 0 centres, and a negative one counts back from the far
// end. With a client extent of 100 and an extent of 20, 0 gives 40 and -5 gives 75.
int PlaceAlong(int clientExtent, int extent, int position) {
    if (position > 0) return position;
    if (position == 0) return (clientExtent - extent) / 2;
    return clientExtent - extent + position;
}

}  // namespace skin
