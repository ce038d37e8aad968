#pragma once
// The system colours the skinned controls draw with, and the 3-D frame they are built
// from. The bevel colours follow the application's palette; the caption colours are
// the classic ones, which no palette carries.
#include <QColor>
#include <QRect>

class QPainter;

namespace skin {

enum class SysColour {
    BtnFace,
    BtnHighlight,
    Light3D,
    BtnShadow,
    DkShadow3D,
    BtnText,
    WindowText,
    WindowFrame,
    ActiveCaption,
    InactiveCaption,
    GradientActiveCaption,
    GradientInactiveCaption,
    CaptionText,
    InactiveCaptionText,
};

QColor SysColor(SysColour colour);

// Rings of one pixel, |width| of them, from the outside in: the top and left edges in
// the top colour, the right and bottom edges in the bottom colour (which also takes
// the top-right and bottom-left corner pixels). Returns the rectangle inside the rings;
// a negative width draws nothing and gives the rectangle back.
QRect Frame3D(QPainter& painter, QRect rect, const QColor& top, const QColor& bottom, int width);

}  // namespace skin
