#pragma once
// Text that reads on its background: the contrast of two colours, and the rule that
// keeps a disabled control's text readable wherever the program gives a palette its
// own background.
#include <QColor>

class QPalette;
class QWidget;

namespace core {

// The contrast a text in one colour has on the other: 1 (none) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// The least a text needs on its background to be read.
constexpr double kReadableContrast = 4.5;

// The text colour itself when it reads on the background, else the colour nearest to it,
// towards black on a light background and towards white on a dark one, that does.
QColor readableOn(const QColor& text, const QColor& background);

// Makes the disabled texts of a palette (window, field and button texts) read on their
// own backgrounds; enabled colours are left as they are. Call it after changing a
// palette's backgrounds.
void keepDisabledTextReadable(QPalette& palette);

// Gives an area (a panel, a group) its background colour and makes the disabled texts
// drawn on it, its own and those of the controls inside it, read on that colour.
// (Controls under a style sheet do not take their parent's palette, so each gets its own.)
void setBackgroundKeepingTextReadable(QWidget* area, const QColor& background);

}  // namespace core
