/*
 * Builds the standard caption-button pictures from character grids, runs one caption button's
 * press, drag and release cycle and its painting, and drives the single hint window. MouseDown
 * sets pressed_ and stateDown_, MouseMove keeps stateDown_ in step with whether the pointer is
 * still inside (or asks for the hint when not pressed), and MouseUp clears both and emits Clicked
 * only when released inside; each visible change emits NeedsPaint. The hint is a lazily made
 * singleton with three timers: show after HintPause, hide HintHidePause later, and poll every
 * TrackInterval to cancel once the pointer leaves the button's screen rectangle.
 */
#include "skin/caption_buttons.h"

#include "skin/colours.h"
#include "skin/picture.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace skin {

namespace {

// Indexed by button kind in HintText, so the order must follow kRollUp, kHelp, kStart, kOnTop (0
// to 3).
const char* const kHintTexts[] = {"Roll Up", "Help?", "Start Menu", "On Top"};

// Two-colour pictures: '#' set, '.' clear.
const char* const kPinUp[] = {"....##....", "...####...", "...#..#...", "...#..#...", "..######..",
                              "....##....", "....##....", "....#.....", "....#.....", ".........."};
const char* const kPinDown[] = {"..........", "..........", "..######..", "..#....#..", "..######..",
                                "...####...", "....##....", "..........", "..........", ".........."};
const char* const kChevronUp[] = {"..........", "....##....", "...####...", "..##..##..", ".##....##.",
                                  "....##....", "...####...", "..##..##..", ".##....##.", ".........."};
// The start picture in four colours on a transparent ground.
const char* const kStart[] = {"..........", ".RRRR.GGG.", ".RRRR.GGG.", ".RRRR.GGG.", "..........",
                              ".BBBB.YYY.", ".BBBB.YYY.", ".BBBB.YYY.", "..........", ".........."};

// Each '#' becomes index 1 (black) and anything else index 0 (white); with flip the rows are read
// bottom-up, which is how RollDownButton gets the up chevron turned upside down.
QImage twoColour(const char* const rows[], bool flip) {
    QImage img(10, 10, QImage::Format_Mono);
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) img.setPixel(x, y, rows[flip ? 9 - y : y][x] == '#' ? 1 : 0);
    return img;
}

QImage startPicture() {
    QImage img(10, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Every cell that is not R, G, B or Y keeps this magenta, including the '.' at the
            // bottom-left corner.
            QRgb c = qRgb(255, 0, 255);
            switch (kStart[y][x]) {
            case 'R': c = qRgb(255, 0, 0); break;
            case 'G': c = qRgb(0, 128, 0); break;
            case 'B': c = qRgb(0, 0, 255); break;
            case 'Y': c = qRgb(255, 255, 0); break;
            default: break;
            }
            img.setPixel(x, y, c);
        }
    return img;
}

}  // namespace

// An unknown name gives a null QImage, which Paint treats as having no glyph.
QImage CaptionGlyph(const char* name) {
    if (!std::strcmp(name, "OnTopButtonU")) return twoColour(kPinUp, false);
    if (!std::strcmp(name, "OnTopButtonD")) return twoColour(kPinDown, false);
    if (!std::strcmp(name, "RollUpButton")) return twoColour(kChevronUp, false);
    if (!std::strcmp(name, "RollDownButton")) return twoColour(kChevronUp, true);
    if (!std::strcmp(name, "StartButton")) return startPicture();
    return {};
}

// ---- one caption button ----

TNCButton::TNCButton(QObject* owner, int kind) : QObject(owner), kind_(kind) {}

void TNCButton::SetDown(bool down) {
    // Setting the state it already has emits nothing, so repeated calls cause no repaint.
    if (down == down_) return;
    down_ = down;
    emit NeedsPaint();
}

QString TNCButton::HintText() const {
    // Any kind outside 0 to 3 gives an empty string, which ActivateHintFor ignores, so such a
    // button never shows a hint.
    return kind_ >= 0 && kind_ < 4 ? QString::fromLatin1(kHintTexts[kind_]) : QString();
}

bool TNCButton::Inside(QPoint p) const {
    // For Bounds (10, 5, 16, 14) this accepts x 10 to 25 and y 5 to 19: the right test stops
    // before left + width, while the bottom test includes top + height.
    return p.x() >= Bounds.left() && p.x() < Bounds.left() + Bounds.width() && p.y() >= Bounds.top() &&
           p.y() <= Bounds.top() + Bounds.height();
}

void TNCButton::MouseDown(QPoint) {
    // The hint is cancelled before the Enabled check, so pressing a disabled button still hides
    // it.
    TNCHint::Instance().CancelHint();
    if (!Enabled) return;
    stateDown_ = true;
    pressed_ = true;
    emit NeedsPaint();
}

void TNCButton::MouseMove(QPoint p, const QRect& screenRect) {
    // While pressed, leaving the button shows it up and coming back shows it down; a repaint is
    // requested only when that changes.
    if (pressed_) {
        const bool inside = Inside(p);
        if (inside != stateDown_) {
            stateDown_ = inside;
            emit NeedsPaint();
        }
    } else {
        // Called on every move; because ActivateHintFor returns at once for the text it already
        // holds, the timers are not restarted each time.
        TNCHint::Instance().ActivateHintFor(HintText(), screenRect);
    }
}

void TNCButton::MouseUp(QPoint p) {
    // A release with no press on this button, such as one on a disabled button whose MouseDown
    // returned early, is ignored.
    if (!pressed_) return;
    pressed_ = false;
    stateDown_ = false;
    emit NeedsPaint();
    // NeedsPaint is emitted before Clicked, so the up look is requested before the click's
    // handlers run.
    if (Inside(p)) emit Clicked();
}

void TNCButton::Paint(QPainter& p, const QFont& captionFont, const QList<QPixmap>& images) const {
    const QRect r = Bounds;
    p.fillRect(r, SysColor(SysColour::BtnFace));
    QFont font = captionFont;
    // Only family, bold and italic come from Font; the size stays that of the caption font.
    if (!ParentFont) {
        font.setFamily(Font.family());
        font.setBold(Font.bold());
        font.setItalic(Font.italic());
    }
    QPoint offset;
    // Pressed and inside gets a two-ring sunken frame, toggled down a single sunken ring, and the
    // normal look a two-ring raised frame; the content moves down one pixel when down and left one
    // pixel when up.
    if (stateDown_) {
        QRect in = Frame3D(p, r, SysColor(SysColour::WindowFrame), SysColor(SysColour::BtnHighlight), 1);
        Frame3D(p, in, SysColor(SysColour::BtnShadow), SysColor(SysColour::BtnFace), 1);
        offset = {0, 1};
    } else if (down_) {
        Frame3D(p, r, SysColor(SysColour::BtnShadow), SysColor(SysColour::BtnHighlight), 1);
        offset = {0, 1};
    } else {
        QRect in = Frame3D(p, r, SysColor(SysColour::BtnHighlight), SysColor(SysColour::WindowFrame), 1);
        Frame3D(p, in, SysColor(SysColour::BtnFace), SysColor(SysColour::BtnShadow), 1);
        offset = {-1, 0};
    }
    const QRect c = r.translated(offset);
    // An image-list entry wins over the glyph and the caption; it is scaled into the shifted
    // rectangle less 3 pixels left, 2 top, 2 right and 1 bottom.
    if (ImageIndex >= 0 && ImageIndex < images.size()) {
        const QRect target(QPoint(c.left() + 3, c.top() + 2), QPoint(c.right() - 2, c.bottom() - 1));
        p.drawImage(target, TransparentBitmap(images[ImageIndex].toImage()));
        return;
    }
    // The down glyph is used only when set; otherwise the normal glyph serves the down states too.
    const QImage glyph = (stateDown_ || down_) && !DownGlyph.isNull() ? DownGlyph : Glyph;
    if (!glyph.isNull()) {
        // For a 10 by 10 glyph in a 16 by 14 button: w = 10, h = 10, and the glyph sits 3 pixels
        // right of and 2 below the shifted rectangle's corner.
        const int w = std::min(glyph.width(), r.width() - 3), h = std::min(glyph.height(), r.height() - 4);
        const QPoint at(c.left() + (c.width() - std::min(glyph.width(), r.width() - 4)) / 2,
                        c.top() + (c.height() - h) / 2);
        // One-bit glyphs, such as those from CaptionGlyph, are recoloured pixel by pixel: index 1
        // takes the button text colour, index 0 becomes fully transparent.
        if (glyph.depth() == 1) {
            // Set pixels take the button text colour; clear ones leave the face.
            QImage mono = glyph.convertToFormat(QImage::Format_ARGB32);
            const QRgb ink = SysColor(SysColour::BtnText).rgb();
            for (int y = 0; y < mono.height(); ++y)
                for (int x = 0; x < mono.width(); ++x)
                    mono.setPixel(x, y, glyph.pixelIndex(x, y) ? ink : qRgba(0, 0, 0, 0));
            p.drawImage(at, mono, QRect(0, 0, w, h));
        } else {
            p.drawImage(at, TransparentBitmap(glyph), QRect(0, 0, w, h));
        }
        return;
    }
    // Only the caption's first character is drawn, centred in the shifted rectangle.
    if (!Caption.isEmpty()) {
        p.setFont(font);
        p.setPen(SysColor(SysColour::BtnText));
        p.drawText(c, Qt::AlignCenter, Caption.left(1));
    }
}

// ---- the hint window ----

QSize HintSize(const QString& text, const QFont& font, int margin) {
    // A zero-height rectangle with word wrap lets the metrics report the full height of all
    // wrapped lines within MaxHintWidth.
    const QRect r = QFontMetrics(font).boundingRect(QRect(0, 0, TNCHint::MaxHintWidth, 0),
                                                    Qt::AlignLeft | Qt::TextWordWrap, text);
    // One pixel more than the text, so that the label lays the lines out as measured.
    return {r.width() + 1 + 2 * margin, r.height() + 2 * margin};
}

// QPointer turns null when the object, parented to qApp, is deleted, so a later call builds a new
// one instead of using a dead one.
TNCHint& TNCHint::Instance() {
    static QPointer<TNCHint> instance;
    if (!instance) instance = new TNCHint;
    return *instance;
}

// Show and hide fire once each; the track timer repeats every TrackInterval until CancelHint stops
// it.
TNCHint::TNCHint()
    : QObject(qApp), showTimer_(new QTimer(this)), hideTimer_(new QTimer(this)), trackTimer_(new QTimer(this)) {
    showTimer_->setSingleShot(true);
    hideTimer_->setSingleShot(true);
    trackTimer_->setInterval(TrackInterval);
    connect(showTimer_, &QTimer::timeout, this, &TNCHint::ShowTimerTick);
    connect(hideTimer_, &QTimer::timeout, this, &TNCHint::HideTimerTick);
    connect(trackTimer_, &QTimer::timeout, this, &TNCHint::TrackTimerTick);
}

// The label is made with no parent, so it is deleted here and not with this object.
TNCHint::~TNCHint() { delete window_; }

bool TNCHint::Showing() const { return window_ && window_->isVisible(); }

QWidget* TNCHint::Window() const { return window_; }

void TNCHint::ActivateHintFor(const QString& text, const QRect& screenRect) {
    // The same text again leaves running timers alone; after CancelHint has cleared text_, the
    // same text can start a new hint.
    if (text.isEmpty() || text == text_) return;
    CancelHint();
    text_ = text;
    rect_ = screenRect;
    showTimer_->start(HintPause);
    trackTimer_->start();
}

void TNCHint::ShowTimerTick() {
    // Starting the hide timer here counts HintHidePause from the moment the hint appears.
    showTimer_->stop();
    hideTimer_->start(HintHidePause);
    // The label is made on the first show and reused afterwards.
    if (!window_) {
        window_ = new QLabel(nullptr, Qt::ToolTip);
        window_->setWordWrap(true);
        window_->setMargin(2);
        window_->setForegroundRole(QPalette::ToolTipText);
        window_->setBackgroundRole(QPalette::ToolTipBase);
        window_->setAutoFillBackground(true);
    }
    window_->setText(text_);
    // The size is set after the text, using the label's own font and margin, so the box matches
    // the measured lines.
    window_->setFixedSize(HintSize(text_, window_->font(), window_->margin()));
    const QPoint cursor = QCursor::pos();
    const QPixmap shape = QCursor().pixmap();
    // The hint goes below the cursor picture: for a 32-pixel-high cursor with its hot spot at y 0
    // it lands 32 pixels below and 10 right; with no cursor pixmap 32 is used.
    const int below = shape.isNull() ? 32 : shape.height() - QCursor().hotSpot().y();
    window_->move(cursor + QPoint(10, below));
    window_->show();
}

void TNCHint::HideTimerTick() {
    if (window_) window_->hide();
}

void TNCHint::TrackTimerTick() {
    // rect_ and QCursor::pos are both in screen coordinates; leaving the button cancels the hint
    // and clears text_.
    if (!rect_.contains(QCursor::pos())) CancelHint();
}

void TNCHint::CancelHint() {
    text_.clear();
    showTimer_->stop();
    hideTimer_->stop();
    trackTimer_->stop();
    if (window_) window_->hide();
}

}  // namespace skin
