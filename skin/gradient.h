#pragma once
// A colour gradient in bands: from the first colour to the last in a number of steps,
// filled left to right or top to bottom. Serves the button backgrounds and the
// skinned caption bar.
#include <QColor>
#include <QRect>

#include <vector>

class QPainter;

namespace skin {

class TGradient {
public:
    TGradient();

    QColor FirstColor() const { return first_; }
    QColor LastColor() const { return last_; }
    int Steps() const { return steps_; }
    int Direction() const { return direction_; }
    void SetFirstColor(const QColor& c);
    void SetLastColor(const QColor& c);
    void SetDirection(int direction) { direction_ = direction; }

    // Entry i of the colour table; throws std::out_of_range ("Index out of range") at
    // or beyond the number of steps.
    QColor Color(int i) const;
    // One band per step; band i starts at i × size / steps and is size / steps + 1
    // pixels wide. The horizontal fill keeps every band inside the clip rectangle.
    void FillHorizontal(QPainter& painter, const QRect& rect, const QRect& clip) const;
    void FillVertical(QPainter& painter, const QRect& rect) const;
    // Horizontal for direction 0, vertical for 1, nothing otherwise.
    void Fill(QPainter& painter, const QRect& rect) const;

private:
    QColor first_;
    QColor last_;
    int steps_ = 128;
    int direction_ = 0;
    mutable std::vector<QColor> table_;
};

}  // namespace skin
