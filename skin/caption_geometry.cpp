/*
 * Pure calculations for the skinned frame: metrics per border style, a layout of caption, client
 * area and system boxes with hit testing, the placing of caption buttons left of those boxes,
 * edge-drag resizing, caption eliding and italic splitting, the layers of the 3-D text effects and
 * frame rings, tray icon visibility, custom button line parsing and a picture's shape region.
 * MetricsFor feeds CaptionLayout, whose metrics and systemButtonsWidth ArrangeCaptionButtons
 * reads; the x it returns limits the caption text. No function keeps state between calls.
 */
#include "skin/caption_geometry.h"

#include <QImage>
#include <QRegion>
#include <QStringList>

#include <algorithm>

namespace skin {

// Only 10 to 17, the four edges and four corners, count; HTBORDER (18) does not.
bool IsSizingZone(int zone) { return zone >= HTLEFT && zone <= HTBOTTOMRIGHT; }

bool IsSizeable(TBorderStyle style) { return style == bsSizeable || style == bsSizeToolWin; }

bool IsToolWindow(TBorderStyle style) { return style == bsToolWindow || style == bsSizeToolWin; }

// A sizeable window with a 16-pixel caption font gets frame 4 and caption max(18, 21) = 21; a tool
// window with a 10-pixel font gets max(15, 13) = 15. The button width always equals the caption
// height.
CaptionMetrics MetricsFor(TBorderStyle style, int captionFontHeight, const CaptionMetrics& current) {
    if (style == bsNone) return current;
    CaptionMetrics m;
    const bool sizeable = IsSizeable(style);
    m.frameWidth = m.frameHeight = sizeable ? 4 : 3;
    if (IsToolWindow(style))
        m.captionHeight = std::max(15, captionFontHeight + 3);
    else
        m.captionHeight = std::max(18, captionFontHeight + 5);
    m.captionButtonWidth = m.captionHeight;
    return m;
}

CaptionLayout::CaptionLayout(QSize w, const CaptionMetrics& metrics, TBorderStyle s, bool minMaxBoxes, bool sysMenu)
    : window(w), m(metrics), style(s), systemMenu(sysMenu) {
    // Each box is 2 pixels narrower than the caption button width; n counts the close box alone or
    // close, maximize and minimize.
    const int bw = m.captionButtonWidth - 2;
    const int n = minMaxBoxes ? 3 : 1;
    // Without a system menu no box is drawn, and the caption reaches the frame.
    systemButtonsWidth = systemMenu ? m.frameWidth + 4 + bw * n + (IsToolWindow(style) ? bw : 0) : m.frameWidth;
    // With width 200, frame 4, caption 21, boxes and a menu: bw = 19, systemButtonsWidth = 4 + 4 +
    // 57 = 65, captionArea runs x 4 to 134, and the boxes sit at close 175, maximize 154, minimize
    // 135.
    const int W = w.width(), H = w.height();
    captionArea = QRect(QPoint(m.frameWidth, m.frameHeight),
                        QPoint(W - systemButtonsWidth - 1, m.frameHeight + m.captionHeight - 1));
    // Unlike captionArea, this spans the whole width inside the frame, boxes included.
    captionEffect =
        QRect(QPoint(m.frameWidth, m.frameHeight), QPoint(W - m.frameWidth - 1, m.frameHeight + m.captionHeight - 1));
    client = QRect(QPoint(m.frameWidth, m.frameHeight + m.captionHeight),
                   QPoint(W - m.frameWidth - 1, H - m.frameHeight - 1));
    // Without a system menu the box rectangles stay empty, so HitTest never matches them.
    if (!systemMenu) return;
    const int top = m.frameHeight + 2, height = m.captionHeight - 4;
    closeButton = QRect(W - m.frameWidth - 2 - bw, top, bw, height);
    if (minMaxBoxes) {
        maxButton = QRect(closeButton.left() - 2 - bw, top, bw, height);
        // Minimize touches maximize, while close keeps a 2-pixel gap from maximize.
        minButton = QRect(maxButton.left() - bw, top, bw, height);
    }
}

QRect CaptionLayout::IconRect() const {
    // Dialog and tool windows get an empty rectangle, which contains no point.
    if (!HasIcon()) return {};
    return {captionArea.left() + 1, captionArea.top() + 1, m.IconWidth(), m.IconHeight()};
}

int CaptionLayout::HitTest(QPoint p) const {
    const int W = window.width(), H = window.height();
    // Points outside the window answer HTNOWHERE before any frame test.
    if (p.x() < 0 || p.y() < 0 || p.x() >= W || p.y() >= H) return HTNOWHERE;
    const bool left = p.x() < m.frameWidth, right = p.x() >= W - m.frameWidth;
    const bool top = p.y() < m.frameHeight, bottom = p.y() >= H - m.frameHeight;
    if (left || right || top || bottom) {
        // Every frame pixel of a window that cannot be resized is plain border.
        if (!IsSizeable(style)) return HTBORDER;
        // Near a corner, along either edge, the corner answers.
        const int grip = m.captionHeight;
        const bool nearTop = p.y() < grip, nearBottom = p.y() >= H - grip;
        const bool nearLeft = p.x() < grip, nearRight = p.x() >= W - grip;
        if ((top || left) && nearTop && nearLeft) return HTTOPLEFT;
        if ((top || right) && nearTop && nearRight) return HTTOPRIGHT;
        if ((bottom || left) && nearBottom && nearLeft) return HTBOTTOMLEFT;
        if ((bottom || right) && nearBottom && nearRight) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        return top ? HTTOP : HTBOTTOM;
    }
    // The boxes are tested before the icon, and the icon only with a system menu; the rest of the
    // caption band, caption buttons included, is HTCAPTION.
    if (p.y() < m.frameHeight + m.captionHeight) {
        if (closeButton.contains(p)) return HTCLOSE;
        if (maxButton.contains(p)) return HTMAXBUTTON;
        if (minButton.contains(p)) return HTMINBUTTON;
        if (systemMenu && IconRect().contains(p)) return HTSYSMENU;
        return HTCAPTION;
    }
    return HTCLIENT;
}

int ArrangeCaptionButtons(const CaptionLayout& layout, std::vector<CaptionButtonSlot>& places) {
    // Caption buttons take the same size and top as the system boxes.
    const int width = layout.m.captionButtonWidth - 2;
    const int height = layout.m.captionHeight - 4;
    const int top = layout.m.frameHeight + 2;
    // With width 200, systemButtonsWidth 65 and width 19, the first shown button gets x 114 and a
    // gap of 1 moves the next one's right edge 2 pixels further left; hidden buttons keep their
    // old bounds and take no space.
    int x = layout.window.width() - (layout.systemButtonsWidth + 2);
    for (CaptionButtonSlot& slot : places) {
        if (!slot.shown) continue;
        x -= width;
        slot.bounds = QRect(x, top, width, height);
        x -= 2 * slot.gap;
    }
    // With no shown button this is width - systemButtonsWidth - 2.
    return x;
}

// Coordinates are relative to the client's top-left and bounds are inclusive, so with frame 4 and
// a 100-wide client the right zone is x 92 to 100 and the left 0 to 8.
int ClientEdgeZone(QSize client, QPoint p, int frameWidth, int frameHeight, int answer) {
    const int zx = 2 * frameWidth, zy = 2 * frameHeight;
    const int cw = client.width(), ch = client.height();
    const bool topZone = p.y() >= 0 && p.y() <= zy;
    const bool bottomZone = p.y() >= ch - zy && p.y() <= ch;
    if (p.x() >= cw - zx && p.x() <= cw) return topZone ? HTTOPRIGHT : bottomZone ? HTBOTTOMRIGHT : HTRIGHT;
    if (p.x() >= 0 && p.x() <= zx) return topZone ? HTTOPLEFT : bottomZone ? HTBOTTOMLEFT : HTLEFT;
    return topZone ? HTTOP : bottomZone ? HTBOTTOM : answer;
}

QRect ResizedGeometry(const QRect& start, int zone, QPoint delta, QSize minimum, QSize maximum) {
    // Right and bottom are held exclusive so that differences are plain widths; the edge opposite
    // the dragged one stays fixed.
    int l = start.left(), t = start.top(), r = start.right() + 1, b = start.bottom() + 1;
    const bool west = zone == HTLEFT || zone == HTTOPLEFT || zone == HTBOTTOMLEFT;
    const bool east = zone == HTRIGHT || zone == HTTOPRIGHT || zone == HTBOTTOMRIGHT;
    const bool north = zone == HTTOP || zone == HTTOPLEFT || zone == HTTOPRIGHT;
    const bool south = zone == HTBOTTOM || zone == HTBOTTOMLEFT || zone == HTBOTTOMRIGHT;
    // When the upper limit is below the lower one, the span becomes exactly the lower limit.
    auto clampSpan = [](int span, int lo, int hi) { return std::clamp(span, lo, std::max(lo, hi)); };
    // Start (100, 100, 300, 200), HTLEFT, min width 100: delta x -50 gives left 50; delta x +250
    // would leave a span of 50, clamped to 100, so left becomes 300.
    if (west) l = r - clampSpan(r - (l + delta.x()), minimum.width(), maximum.width());
    if (east) r = l + clampSpan(r + delta.x() - l, minimum.width(), maximum.width());
    if (north) t = b - clampSpan(b - (t + delta.y()), minimum.height(), maximum.height());
    if (south) b = t + clampSpan(b + delta.y() - t, minimum.height(), maximum.height());
    return {l, t, r - l, b - t};
}

QString ElideCaption(const QString& caption, int width, const std::function<int(const QString&)>& measure,
                     bool* elided) {
    // Text that fits, including text exactly as wide as width, comes back unchanged with elided
    // false.
    const bool cut = width < measure(caption);
    if (elided) *elided = cut;
    if (!cut) return caption;
    QString s = caption;
    const QString dots = QStringLiteral("...");
    // A character is dropped before the first test; stopping below 2 characters means the result
    // can still be wider than width.
    do {
        s.chop(1);
    } while (!(measure(s + dots) < width || s.size() < 2));
    return s + dots;
}

std::pair<QString, QString> SplitItalicWords(const QString& caption, int n) {
    int at = -1;
    for (int found = 0; found < n; ++found) {
        // Each search starts after the previous blank: "My long title" with n = 1 gives "My " and
        // "long title"; fewer than n blanks gives the whole caption and an empty rest.
        at = caption.indexOf(QLatin1Char(' '), at + 1);
        if (at < 0) return {caption, QString()};
    }
    return {caption.left(at + 1), caption.mid(at + 1)};
}

std::vector<EffectLayer> TextEffectLayers(T3DEffect effect, const QColor& text, const QColor& stateText) {
    const QColor highlight = SysColor(SysColour::BtnHighlight), shadow = SysColor(SysColour::BtnShadow);
    std::vector<EffectLayer> layers;
    // For raised and inset, a highlight or shadow layer equal to the text colour is left out; the
    // text layer always comes last.
    auto copyUnlessText = [&](QPoint at, const QColor& c) {
        if (c != text) layers.push_back({at, c});
    };
    switch (effect) {
    // Normal and flat are one layer each; ridged and grooved put the middle layer in the window
    // text colour rather than text.
    case ox3Normal: return {{{0, 0}, text}};
    case ox3Flat: return {{{0, 0}, stateText}};
    case ox3Raised:
        copyUnlessText({-1, -1}, highlight);
        copyUnlessText({1, 1}, shadow);
        layers.push_back({{0, 0}, text});
        return layers;
    case ox3Inset:
        copyUnlessText({-1, -1}, shadow);
        copyUnlessText({1, 1}, highlight);
        layers.push_back({{0, 0}, text});
        return layers;
    case ox3Ridged: return {{{1, 1}, shadow}, {{-1, -1}, highlight}, {{0, 0}, SysColor(SysColour::WindowText)}};
    case ox3Grooved: return {{{1, 1}, highlight}, {{-1, -1}, shadow}, {{0, 0}, SysColor(SysColour::WindowText)}};
    case ox3Shadow: return {{{2, 2}, shadow}, {{0, 0}, text}};
    // These effects give no layers at all.
    case ox3None:
    case ox3Disabled: return {};
    }
    return {};
}

// The last ring fills what is left of frameWidth in face colours: raised with fw = 4 is 1 + 2 + 1,
// ridged 1 + 1 + 1 + 1.
std::vector<Ring> BorderRings(T3DEffect effect, int fw) {
    using S = SysColour;
    switch (effect) {
    case ox3Flat: return {{S::BtnHighlight, S::BtnShadow, 1}, {S::BtnFace, S::WindowFrame, 1}, {S::BtnFace, S::BtnFace, fw - 2}};
    case ox3Raised:
        return {{S::BtnFace, S::WindowFrame, 1}, {S::BtnHighlight, S::BtnShadow, 2}, {S::BtnFace, S::BtnFace, fw - 3}};
    case ox3Inset:
        return {{S::WindowFrame, S::BtnFace, 1}, {S::BtnShadow, S::BtnHighlight, 1}, {S::BtnFace, S::BtnFace, fw - 2}};
    case ox3Ridged:
        return {{S::BtnFace, S::BtnShadow, 1},
                {S::BtnHighlight, S::BtnFace, 1},
                {S::BtnFace, S::BtnHighlight, 1},
                {S::BtnShadow, S::BtnFace, fw - 3}};
    case ox3Grooved:
        return {{S::BtnShadow, S::BtnFace, 1},
                {S::BtnFace, S::BtnHighlight, 1},
                {S::BtnHighlight, S::BtnFace, 1},
                {S::BtnFace, S::BtnShadow, fw - 3}};
    case ox3Shadow:  // drawn inside its black shadow lines
        return {{S::BtnFace, S::WindowFrame, 1}, {S::BtnHighlight, S::BtnShadow, 1}, {S::BtnFace, S::BtnFace, fw - 2}};
    default: return {};
    }
}

// A minimized form other than the main one shows with oxfMinimized, while the main form needs to
// be invisible for that flag; any unminimized window shows with oxfRestored and any invisible one
// with oxfInvisible.
bool TrayIconShown(bool trayEnabled, ToxfTrayShows shows, bool isMainForm, bool minimized, bool visible) {
    if (!trayEnabled) return false;
    return (!isMainForm && minimized && (shows & oxfMinimized)) || (isMainForm && !visible && (shows & oxfMinimized)) ||
           (!minimized && (shows & oxfRestored)) || (!visible && (shows & oxfInvisible));
}

CustomButtonFields ParseCustomButtonLine(const QString& line) {
    // Missing fields read as empty; a non-numeric image index becomes -1 and a non-numeric gap 0,
    // so "Go;2;300;Tip" gives caption "Go", image 2, gap 255, hint "Tip" and no popup name.
    const QStringList f = line.split(QLatin1Char(';'));
    auto field = [&f](int k) { return f.value(k).trimmed(); };
    auto number = [&](int k, int fallback) {
        bool ok = false;
        const int v = field(k).toInt(&ok);
        return ok ? v : fallback;
    };
    // The gap is a byte: a negative or larger value would move the button off its place.
    return {field(0), number(1, -1), std::clamp(number(2, 0), 0, 255), field(3), field(4)};
}

QRegion PictureRegion(const QImage& picture, QPoint offset) {
    QRegion region;
    // Pictures under 2 by 2 give an empty region.
    if (picture.width() < 2 || picture.height() < 2) return region;
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    // Alpha is masked off, so only the RGB of the bottom-left pixel, after conversion, is the key
    // colour.
    const QRgb key = img.pixel(0, img.height() - 1) & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        // Each row is scanned as alternating runs: key pixels are skipped and each run of other
        // pixels adds one one-pixel-high rectangle.
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int x = 0;
        while (x < img.width()) {
            while (x < img.width() && (line[x] & 0xFFFFFF) == key) ++x;
            const int start = x;
            while (x < img.width() && (line[x] & 0xFFFFFF) != key) ++x;
            if (x > start) region += QRect(start + offset.x(), y + offset.y(), x - start, 1);
        }
    }
    return region;
}

}  // namespace skin
