#pragma once
// A text rendered without anti-aliasing, as the list of its pixels.
#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>
#include <vector>

namespace mapgen {

struct TextStamp {
    std::vector<QPoint> pixels;  // relative to the top left of the text's tight box
    QSize size;
    QPoint last;  // the last pixel in row-major order (rows from the top, left to right)
};

// Throws std::runtime_error when the font still produces blended pixels.
TextStamp stampText(const QString& text, QFont font);

}  // namespace mapgen
