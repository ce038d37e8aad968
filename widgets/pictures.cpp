/*
 * Draws the program's pictures with QPainter onto new pixmaps. The start picture layers a sky
 * gradient, three hills and an antenna mast. The panel picture is a diagonal gradient of one tint,
 * and the command icon prefers a theme icon over a drawn lettered badge.
 */
#include "widgets/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace core {

QPixmap startPicture(const QSize& size) {
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0.0, QColor(0x1d, 0x3b, 0x6e));
    sky.setColorAt(0.6, QColor(0x7f, 0xa7, 0xd8));
    sky.setColorAt(1.0, QColor(0xe8, 0xd9, 0xa8));
    // The sky covers the whole rectangle, so the unfilled pixmap's contents never show.
    p.fillRect(pm.rect(), sky);
    // Rolling fields: the counties waiting to be worked.
    const QColor fields[] = {QColor(0x5b, 0x8c, 0x3a), QColor(0x79, 0xa5, 0x45), QColor(0x9c, 0xbd, 0x5a)};
    for (int i = 0; i < 3; ++i) {
        QPainterPath hill;
        // Hill bases sit at 62%, 74% and 86% of the height (248, 296 and 344 for a height of 400).
        // Each later, lighter hill is painted over the ones before it.
        const double base = size.height() * (0.62 + 0.12 * i);
        hill.moveTo(0, size.height());
        hill.lineTo(0, base);
        hill.cubicTo(size.width() * 0.3, base - 40 + 15 * i, size.width() * 0.6, base + 30, size.width(), base - 20);
        hill.lineTo(size.width(), size.height());
        p.fillPath(hill, fields[i]);
    }
    // An antenna mast with its radiating rings.
    const QPointF top(size.width() * 0.82, size.height() * 0.28);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 3));
    p.drawLine(top, QPointF(top.x(), size.height() * 0.7));
    p.setPen(QPen(QColor(255, 255, 255, 140), 2));
    // Arcs of radius 12, 24, 36 and 48 around the mast top. Qt angles are in sixteenths of a
    // degree, so each arc runs from 30° through 150°, above the mast.
    for (int r = 12; r <= 48; r += 12) p.drawArc(QRectF(top.x() - r, top.y() - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    return pm;
}

QPixmap panelPicture(const QSize& size, const QColor& tint) {
    // An empty size falls back to 16×16, so the painter always has a real surface.
    QPixmap pm(size.isEmpty() ? QSize(16, 16) : size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, pm.width(), pm.height());
    g.setColorAt(0.0, tint.lighter(140));
    g.setColorAt(1.0, tint);
    p.fillRect(pm.rect(), g);
    return pm;
}

QIcon commandIcon(const QString& themeName, QChar letter, const QColor& colour) {
    QPixmap pm(32, 32);
    // The transparent fill keeps the area outside the rounded badge clear.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(12, 10, 24);
    g.setColorAt(0, colour.lighter(160));
    g.setColorAt(1, colour);
    p.setBrush(g);
    p.setPen(QPen(colour.darker(150), 1.5));
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(18);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString(letter));
    // Painting is ended before the pixmap is handed to QIcon.
    p.end();
    return QIcon::fromTheme(themeName, QIcon(pm));
}

}  // namespace core
