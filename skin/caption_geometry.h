#pragma once
// The geometry and drawing rules of the skinned caption bar and frame that need no
// live window: metrics by border style, where the caption area, the system buttons
// and the caption buttons lie, which part of the window a point is on, how a drag
// on an edge resizes the window, and how the caption text is cut and styled.
#include "skin/colours.h"

#include <QColor>
#include <QFlags>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QFont;
class QImage;
class QRegion;

namespace skin {

enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum T3DEffect { ox3Normal, ox3Flat, ox3Raised, ox3Inset, ox3Ridged, ox3Grooved, ox3Shadow, ox3None, ox3Disabled };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// The parts of a window, with the numbers the window system gives them.
enum HitZone {
    HTNOWHERE = 0,
    HTCLIENT = 1,
    HTCAPTION = 2,
    HTSYSMENU = 3,
    HTMINBUTTON = 8,
    HTMAXBUTTON = 9,
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTTOPLEFT = 13,
    HTTOPRIGHT = 14,
    HTBOTTOM = 15,
    HTBOTTOMLEFT = 16,
    HTBOTTOMRIGHT = 17,
    HTBORDER = 18,
    HTCLOSE = 20,
};
bool IsSizingZone(int zone);

struct CaptionMetrics {
    int frameWidth = 0, frameHeight = 0;
    int captionHeight = 0, captionButtonWidth = 0;
    int IconWidth() const { return captionButtonWidth - 2; }
    int IconHeight() const { return captionHeight - 2; }
    int RolledHeight() const { return 2 * frameHeight + captionHeight; }
};
// Frame and caption sizes for a border style; bsNone keeps the given metrics.
CaptionMetrics MetricsFor(TBorderStyle style, int captionFontHeight, const CaptionMetrics& current = {});
bool IsSizeable(TBorderStyle style);
bool IsToolWindow(TBorderStyle style);

// Where things lie, in window coordinates.
struct CaptionLayout {
    // systemMenu: the window has a system menu, hence a close box and an icon that opens
    // the menu; minMaxBoxes: it has the minimize and maximize boxes as well.
    CaptionLayout(QSize window, const CaptionMetrics& metrics, TBorderStyle style, bool minMaxBoxes,
                  bool systemMenu = true);

    QSize window;
    CaptionMetrics m;
    TBorderStyle style;
    bool systemMenu;
    int systemButtonsWidth = 0;
    QRect captionArea;    // what the caption bitmap covers
    QRect captionEffect;  // the caption rectangle of the 3-D effect
    QRect client;
    QRect minButton, maxButton, closeButton;  // empty where the window has no such box
    bool HasIcon() const { return style != bsDialog && !IsToolWindow(style); }
    QRect IconRect() const;
    // The system's answer for a point: frame (sizing edges when sizeable), system
    // menu icon, system buttons, caption, client.
    int HitTest(QPoint p) const;
};

// One caption button's part in the arrangement: shown or not, its gap (2 pixels a
// unit, left of it), and the bounds it gets.
struct CaptionButtonSlot {
    bool shown = true;
    int gap = 0;
    QRect bounds;
};
// Places the shown buttons right to left from the system buttons; returns the x of
// the left edge that limits the caption text.
int ArrangeCaptionButtons(const CaptionLayout& layout, std::vector<CaptionButtonSlot>& places);

// Edge zones of the client area of a sizeable window: 2 × frame width (height) wide,
// bounds inclusive, the right zone tested first; elsewhere the answer is kept.
int ClientEdgeZone(QSize client, QPoint p, int frameWidth, int frameHeight, int answer);

// The window's geometry after dragging an edge zone by delta, within its size limits.
QRect ResizedGeometry(const QRect& start, int zone, QPoint delta, QSize minimum, QSize maximum);

// The caption cut to fit: characters are dropped from the end (at least one) until
// the text with "..." is narrower than width or fewer than 2 characters are left.
// elided tells whether it was cut (the caption is then left-aligned).
QString ElideCaption(const QString& caption, int width, const std::function<int(const QString&)>& measure,
                     bool* elided);
// The caption up to and including its n-th blank (drawn in italics), and the rest.
std::pair<QString, QString> SplitItalicWords(const QString& caption, int n);

// One copy of the caption text: drawn at the offset in the colour.
struct EffectLayer {
    QPoint offset;
    QColor colour;
    bool operator==(const EffectLayer&) const = default;
};
// text: the colour the text is drawn in; stateText: the state's own text colour.
std::vector<EffectLayer> TextEffectLayers(T3DEffect effect, const QColor& text, const QColor& stateText);

// A ring set of Frame3D: top colour, bottom colour, width.
struct Ring {
    SysColour top, bottom;
    int width;
    bool operator==(const Ring&) const = default;
};
// The frame rings of a border effect, outside in (empty: the plain frame).
std::vector<Ring> BorderRings(T3DEffect effect, int frameWidth);

// Whether the notification-area icon shows.
enum ToxfTrayShow { oxfRestored = 0x1, oxfMinimized = 0x2, oxfInvisible = 0x4 };
Q_DECLARE_FLAGS(ToxfTrayShows, ToxfTrayShow)
Q_DECLARE_OPERATORS_FOR_FLAGS(ToxfTrayShows)
bool TrayIconShown(bool trayEnabled, ToxfTrayShows shows, bool isMainForm, bool minimized, bool visible);

// The five ";"-separated fields of a custom caption button line.
struct CustomButtonFields {
    QString caption;
    int imageIndex = -1;
    int gap = 0;
    QString hint;
    QString popupName;
};
CustomButtonFields ParseCustomButtonLine(const QString& line);

// The shape of a skin picture: every run of pixels that differ from the bottom-left
// pixel's colour, one pixel high, moved by offset.
QRegion PictureRegion(const QImage& picture, QPoint offset);

}  // namespace skin
