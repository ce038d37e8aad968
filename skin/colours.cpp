/*
 * Maps each SysColour to a colour and draws bevelled frames one ring at a time. The button and
 * text entries are read from the application palette on each call, so a palette change shows at
 * the next call. The frame and caption entries are fixed RGB values. Frame3D returns the rectangle
 * left inside its rings, so a caller can draw the next layer straight into it.
 */
#include "skin/colours.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace skin {

QColor SysColor(SysColour colour) {
    const QPalette pal = QApplication::palette();
    switch (colour) {
    case SysColour::BtnFace: return pal.color(QPalette::Button);
    case SysColour::BtnHighlight: return pal.color(QPalette::Light);
    case SysColour::Light3D: return pal.color(QPalette::Midlight);
    case SysColour::BtnShadow: return pal.color(QPalette::Dark);
    case SysColour::DkShadow3D: return pal.color(QPalette::Shadow);
    case SysColour::BtnText: return pal.color(QPalette::ButtonText);
    case SysColour::WindowText: return pal.color(QPalette::WindowText);
    case SysColour::WindowFrame: return QColor(0, 0, 0);
    case SysColour::ActiveCaption: return QColor(0, 0, 128);
    case SysColour::InactiveCaption: return QColor(128, 128, 128);
    case SysColour::GradientActiveCaption: return QColor(166, 202, 240);
    case SysColour::GradientInactiveCaption: return QColor(192, 192, 192);
    case SysColour::CaptionText: return QColor(255, 255, 255);
    case SysColour::InactiveCaptionText: return QColor(212, 208, 200);
    }
    // Reached only for a value outside the enumerators, such as a cast integer, and gives an
    // invalid QColor.
    return {};
}

QRect Frame3D(QPainter& painter, QRect rect, const QColor& top, const QColor& bottom, int width) {
    // Stops once the rectangle is used up. Width 3 on a 4 by 4 rectangle draws two rings (on 4 by
    // 4, then on 2 by 2) and returns the empty 0 by 0 rectangle.
    for (int ring = 0; ring < width && rect.width() > 0 && rect.height() > 0; ++ring) {
        const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
        painter.fillRect(QRect(QPoint(l, t), QPoint(l, b - 1)), top);
        painter.fillRect(QRect(QPoint(l, t), QPoint(r - 1, t)), top);
        painter.fillRect(QRect(QPoint(r, t), QPoint(r, b)), bottom);
        painter.fillRect(QRect(QPoint(l, b), QPoint(r, b)), bottom);
        // QRect's right and bottom are inclusive, so this takes one pixel off each side, which is
        // two off the width and two off the height.
        rect.adjust(1, 1, -1, -1);
    }
    return rect;
}

}  // namespace skin
