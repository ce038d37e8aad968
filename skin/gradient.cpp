/*
 * Builds a table of colours stepping from the first colour to the last, and paints it as bands.
 * The table is filled on the first Color call and kept in a mutable member, so the const fill
 * methods can build it. Each colour setter empties the table only when the colour really changes,
 * and the next Color call rebuilds it from both colours.
 */
#include "skin/gradient.h"

#include <QPainter>

#include <stdexcept>

namespace skin {

TGradient::TGradient() : first_(Qt::white), last_(Qt::black) {}

void TGradient::SetFirstColor(const QColor& c) {
    if (c == first_) return;
    first_ = c;
    table_.clear();
}

void TGradient::SetLastColor(const QColor& c) {
    if (c == last_) return;
    last_ = c;
    table_.clear();
}

QColor TGradient::Color(int i) const {
    if (i < 0 || i >= steps_) throw std::out_of_range("Index out of range");
    if (table_.empty()) {
        table_.reserve(size_t(steps_));
        auto channel = [this](int first, int last, int step) {
            // The step is truncated toward the first colour, so the last entry stops short of the
            // last colour. From white to black over 128 steps, red is 255 - int(127.5) = 128 at
            // step 64, and 255 - int(253.0…) = 2 at step 127.
            return first - int(double(first - last) / steps_ * step);
        };
        for (int s = 0; s < steps_; ++s)
            table_.emplace_back(channel(first_.red(), last_.red(), s), channel(first_.green(), last_.green(), s),
                                channel(first_.blue(), last_.blue(), s));
    }
    return table_[size_t(i)];
}

void TGradient::FillHorizontal(QPainter& painter, const QRect& rect, const QRect& clip) const {
    // The extra pixel covers the gaps left by rounding the band starts. For 300 pixels over 128
    // steps, bands are 3 wide and start at 0, 2, 4, 7, so each band overlaps the next, which
    // paints over it.
    const int band = rect.width() / steps_ + 1;
    for (int i = 0; i < steps_; ++i) {
        // The product is taken in 64 bits so that i times a wide rectangle cannot overflow int.
        const QRect r(rect.left() + int(qint64(i) * rect.width() / steps_), rect.top(), band, rect.height());
        painter.fillRect(r.intersected(clip), Color(i));
    }
}

void TGradient::FillVertical(QPainter& painter, const QRect& rect) const {
    const int band = rect.height() / steps_ + 1;
    for (int i = 0; i < steps_; ++i)
        painter.fillRect(QRect(rect.left(), rect.top() + int(qint64(i) * rect.height() / steps_), rect.width(), band),
                         Color(i));
}

void TGradient::Fill(QPainter& painter, const QRect& rect) const {
    if (direction_ == 0)
        FillHorizontal(painter, rect, rect);
    else if (direction_ == 1)
        FillVertical(painter, rect);
}

}  // namespace skin
