/*
 * Draws the two pictures the county report titles use, each into a transparent ARGB image, and
 * keeps each in a function-local static, so it is drawn on the first call only and later calls
 * return that same image.
 */
#include "reports/report_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace reports {

namespace {

QImage blank(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage drawTitlePicture() {
    QImage img = blank(200, 142);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 142);
    g.setColorAt(0, QColor(0x1F, 0x3F, 0x8F));
    g.setColorAt(1, QColor(0x9F, 0xBF, 0xEF));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x00, 0x00, 0x80), 2));
    p.drawRoundedRect(QRectF(2, 2, 196, 138), 14, 14);
    // Thirteen stripes under the lettering.
    p.setPen(Qt::NoPen);
    // i steps 0, 2, ..., 12, so seven red bands 3.5 pixels high cover y 86 to 131.5; the six odd
    // bands between them let the gradient show, making thirteen in all.
    for (int i = 0; i < 13; i += 2) p.fillRect(QRectF(16, 86 + i * 3.5, 168, 3.5), QColor(0xCC, 0x22, 0x22));
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(30);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 14, 200, 36), Qt::AlignCenter, QStringLiteral("USA-CA"));
    f.setPixelSize(15);
    p.setFont(f);
    p.drawText(QRectF(0, 52, 200, 24), Qt::AlignCenter, QStringLiteral("County Hunter"));
    return img;
}

QImage drawLegendPicture() {
    QImage img = blank(140, 37);
    QPainter p(&img);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(QColor(0x00, 0x00, 0x80));
    // Two 16-pixel rows, Confirmed above Worked; the last 5 of the 37 pixels stay transparent.
    p.drawText(QRectF(2, 0, 138, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Confirmed"));
    p.drawText(QRectF(2, 16, 138, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Worked"));
    return img;
}

}  // namespace

// Drawn once: every report made afterwards shares the picture.
QImage titlePicture() {
    static const QImage picture = drawTitlePicture();
    return picture;
}

QImage legendPicture() {
    static const QImage picture = drawLegendPicture();
    return picture;
}

}  // namespace reports
