/*
 * Computes the relative luminance and contrast ratio of colours, and moves a text colour towards
 * black or white in blended steps until it reaches kReadableContrast on its background.
 * keepDisabledTextReadable applies this to the Disabled group of three text and background role
 * pairs. setBackgroundKeepingTextReadable sets an area's Window colour, corrects that palette,
 * then corrects the disabled window and button text of each descendant that does not fill its own
 * background.
 */
#include "widgets/contrast.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(const QColor& c) {
    // Channels at or below 0.04045 scale linearly and the rest follow the 2.4 power curve; the
    // weights sum to 1, so white gives 1.
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

QColor mix(const QColor& from, const QColor& to, double share) {
    // Blends each channel, share 0 giving from and 1 giving to; for example red 100 towards 255 at
    // share 0.5 is 177.5, rounded to 178. Alpha is not carried over.
    const auto part = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(part(from.red(), to.red()), part(from.green(), to.green()), part(from.blue(), to.blue()));
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 offset keeps the ratio finite: black on white is 1.05 / 0.05 = 21, and two equal
    // colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& text, const QColor& background) {
    if (contrastRatio(text, background) >= kReadableContrast) return text;
    const QColor black(Qt::black), white(Qt::white);
    // A tie goes to black.
    const QColor towards = contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
    constexpr int kSteps = 64;
    // Tries blends of 1/64 to 63/64 towards the extreme; the first that reads is the nearest. When
    // none does, the extreme itself is returned whatever its contrast.
    for (int step = 1; step < kSteps; ++step) {
        const QColor c = mix(text, towards, double(step) / kSteps);
        if (contrastRatio(c, background) >= kReadableContrast) return c;
    }
    return towards;
}

void keepDisabledTextReadable(QPalette& palette) {
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        {QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base}, {QPalette::ButtonText, QPalette::Button}};
    for (auto [text, background] : pairs) {
        const QColor readable = readableOn(palette.color(QPalette::Disabled, text), palette.color(QPalette::Disabled, background));
        if (readable != palette.color(QPalette::Disabled, text)) palette.setColor(QPalette::Disabled, text, readable);
    }
}

void setBackgroundKeepingTextReadable(QWidget* area, const QColor& background) {
    QPalette p = area->palette();
    p.setColor(QPalette::Window, background);
    // Runs after the new Window colour is set, since readableOn measures each text against the
    // palette's own backgrounds.
    keepDisabledTextReadable(p);
    area->setPalette(p);
    // findChildren searches recursively, so nested controls are included. Their disabled texts are
    // measured against the area's colour, not their own palettes' backgrounds.
    for (QWidget* w : area->findChildren<QWidget*>()) {
        if (w->autoFillBackground()) continue;  // draws on its own background
        QPalette own = w->palette();
        for (QPalette::ColorRole text : {QPalette::WindowText, QPalette::ButtonText})
            own.setColor(QPalette::Disabled, text, readableOn(own.color(QPalette::Disabled, text), background));
        w->setPalette(own);
    }
}

}  // namespace core
