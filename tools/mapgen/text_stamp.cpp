/*
 * Renders a text in pure blue on white with anti-aliasing off, collects every blue pixel of the
 * scratch image, and returns them shifted so that the tightest box around the ink starts at (0,
 * 0). A pixel that is neither blue nor white makes the call throw, and so does a text that leaves
 * no ink.
 */
#include "text_stamp.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <stdexcept>

namespace mapgen {

TextStamp stampText(const QString& text, QFont font) {
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    // Ten pixels of margin on each side keep glyph parts that reach past the advance or the line
    // height inside the scratch image.
    QImage scratch(metrics.horizontalAdvance(text) + 20, metrics.height() + 20, QImage::Format_RGB32);
    scratch.fill(Qt::white);
    {
        QPainter painter(&scratch);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setFont(font);
        painter.setPen(QColor(0, 0, 255));
        painter.drawText(10, 10 + metrics.ascent(), text);
    }
    std::vector<QPoint> ink;
    for (int y = 0; y < scratch.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < scratch.width(); ++x) {
            const QRgb c = line[x] & 0xFFFFFF;
            if (c == 0x0000FF) ink.emplace_back(x, y);
            else if (c != 0xFFFFFF) throw std::runtime_error("text is drawn with blended pixels: " + text.toStdString());
        }
    }
    if (ink.empty()) throw std::runtime_error("text draws no pixels: " + text.toStdString());
    int x0 = ink[0].x(), y0 = ink[0].y(), x1 = x0, y1 = y0;
    for (const QPoint& p : ink) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    TextStamp stamp;
    for (const QPoint& p : ink) stamp.pixels.push_back(p - QPoint(x0, y0));
    stamp.size = QSize(x1 - x0 + 1, y1 - y0 + 1);
    // ink was gathered with rows outer and columns inner, so its last entry is the rightmost pixel
    // of the bottom ink row.
    stamp.last = ink.back() - QPoint(x0, y0);
    return stamp;
}

}  // namespace mapgen
