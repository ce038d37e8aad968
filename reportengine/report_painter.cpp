#include "reportengine/report_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QCoreApplication>
#include <QHashFunctions>
#include <array>
#include <memory>
#include <unordered_map>

namespace reports {

namespace {

struct DeviceScale {
    double x;  // device pixels per millimetre
    double y;
    QRectF map(const QRectF& mm) const { return QRectF(mm.left() * x, mm.top() * y, mm.width() * x, mm.height() * y); }
    QPointF map(const QPointF& mm) const { return QPointF(mm.x() * x, mm.y() * y); }
    double pen(double layoutPixels) const { return layoutPixels * x * 25.4 / kPixelsPerInch; }
};

// The painter's font, set only when an item's font differs from the one before: each
// change makes the painter resolve the font for its device again, and a preview
// records it for every item.
class FontOnPainter {
public:
    explicit FontOnPainter(QPainter& p) : p_(p) {}
    void set(const FontSpec& spec) {
        if (set_ && spec == current_) return;
        p_.setFont(toQFont(spec));
        ascent_ = QFontMetricsF(p_.font(), p_.device()).ascent();
        current_ = spec;
        set_ = true;
    }
    // The ascent of the font set, on the painter's device.
    double ascent() const { return ascent_; }

private:
    QPainter& p_;
    FontSpec current_;
    double ascent_ = 0;
    bool set_ = false;
};

// Whether the text is one line printed from its left edge: drawn at its baseline
// without laying it out in a box first, which is most of the cost of a printed text.
bool oneLineFromTheLeft(const PlacedItem& i) {
    if (i.multiLine || i.background.isValid()) return false;
    const Qt::Alignment h = i.alignment & Qt::AlignHorizontal_Mask;
    if (h != Qt::AlignLeft && h != Qt::Alignment()) return false;
    for (QChar c : i.text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

void paintText(QPainter& p, FontOnPainter& font, const DeviceScale& s, const PlacedItem& i) {
    // An empty text without a background leaves nothing on the page.
    if (i.text.isEmpty() && !i.background.isValid()) return;
    font.set(i.font);
    QRectF r = s.map(i.rect);
    if (oneLineFromTheLeft(i)) {
        p.setPen(i.color);
        p.drawText(QPointF(r.left(), r.top() + font.ascent()), i.text);
        return;
    }
    int flags = static_cast<int>(i.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    if (i.multiLine && r.width() > 0)
        flags |= Qt::TextWordWrap;
    else
        flags |= Qt::TextDontClip;
    if (r.width() <= 0) r.setWidth(0);
    if (r.height() <= 0) r.setHeight(0);
    if (i.background.isValid()) {
        const QRectF box = r.width() > 0 && r.height() > 0 ? r : p.boundingRect(r, flags, i.text);
        p.fillRect(box, i.background);
    }
    p.setPen(i.color);
    p.drawText(r, flags, i.text);
}

void paintShape(QPainter& p, const DeviceScale& s, const PlacedItem& i) {
    QPen pen(i.color);
    pen.setWidthF(s.pen(i.penWidth));
    p.setPen(pen);
    if (i.kind == PlacedItem::Kind::Line) {
        p.drawLine(s.map(i.rect.topLeft()), s.map(i.rect.bottomRight()));
        return;
    }
    p.setBrush(i.brush.isValid() ? QBrush(i.brush) : Qt::NoBrush);
    p.drawRect(s.map(i.rect));
    p.setBrush(Qt::NoBrush);
}

void paintPicture(QPainter& p, const DeviceScale& s, const PlacedItem& i) {
    if (i.image.isNull()) return;
    const QRectF box = s.map(i.rect);
    if (i.stretch && !box.isEmpty()) {
        p.drawImage(box, i.image);
        return;
    }
    // At its own size (its pixels are layout pixels), cut to its box when it has one.
    const QRectF natural(box.topLeft(), QSizeF(s.x * pixelsToMm(i.image.width()), s.y * pixelsToMm(i.image.height())));
    p.save();
    if (!box.isEmpty()) p.setClipRect(box);
    p.drawImage(natural, i.image);
    p.restore();
}

}  // namespace

namespace {

size_t hashOf(const FontSpec& f) {
    return qHashMulti(0, f.family, f.pointSize, f.bold, f.italic, f.underline);
}

struct FontSpecHash {
    size_t operator()(const FontSpec& f) const { return hashOf(f); }
};

// A font and its measures at layout resolution, made once per font spec: making a font
// and finding its glyphs is what costs, not measuring with it.
struct MadeFont {
    QFont font;
    QFontMetricsF metrics;
    // The advances of the Latin-1 characters, measured as they are first asked for.
    std::array<double, 256> advances = [] {
        std::array<double, 256> a;
        a.fill(-1);
        return a;
    }();
};

const QImage& layoutDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kPixelsPerInch / 0.0254));
        image.setDotsPerMeterY(qRound(kPixelsPerInch / 0.0254));
        return image;
    }();
    return device;
}

// The reports are made on the GUI thread only. The specs in use are few (the designs'
// fonts and their smaller sizes); the cache is emptied should it ever grow large, and
// when the application ends, while the fonts can still be let go.
using MadeFonts = std::unordered_map<FontSpec, std::unique_ptr<MadeFont>, FontSpecHash>;
MadeFonts& madeFonts() {
    static auto* made = new MadeFonts;  // emptied at the application's end, never freed
    return *made;
}
bool g_fontsReleasedAtEnd = false;
void releaseFonts() {
    madeFonts().clear();
    g_fontsReleasedAtEnd = false;
}

MadeFont& madeFont(const FontSpec& spec) {
    MadeFonts& made = madeFonts();
    if (auto it = made.find(spec); it != made.end()) return *it->second;
    if (made.size() >= 1024) made.clear();
    if (!g_fontsReleasedAtEnd) {
        qAddPostRoutine(releaseFonts);
        g_fontsReleasedAtEnd = true;
    }
    QFont f(spec.family);
    f.setPointSizeF(spec.pointSize);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    auto m = std::make_unique<MadeFont>(MadeFont{f, QFontMetricsF(f, &layoutDevice())});
    return *made.emplace(spec, std::move(m)).first->second;
}

// The sum of the characters' own advances. Shaping a Latin text seldom sets its letters
// further apart, and the room keeps a margin: a text that fits by this sum is not
// shaped to be measured. -1 for a text beyond Latin-1.
double advancesWidth(const FontSpec& spec, const QString& text) {
    MadeFont& m = madeFont(spec);
    double width = 0;
    for (QChar c : text) {
        if (c.unicode() >= m.advances.size()) return -1;
        double& a = m.advances[c.unicode()];
        if (a < 0) a = m.metrics.horizontalAdvance(c);
        width += a;
    }
    return width;
}

}  // namespace

QFont toQFont(const FontSpec& spec) { return madeFont(spec).font; }

double textWidth(const FontSpec& font, const QString& text) {
    if (text.isEmpty()) return 0;
    return madeFont(font).metrics.horizontalAdvance(text);
}

void fitFontToWidth(Item& item, const QString& text, double smallestPoints) {
    // A little room for the printer's own rounding of glyph widths.
    const double room = item.geometry.width() * 0.97;
    if (room <= 0 || text.isEmpty()) return;
    const auto fits = [&] {
        const double bound = advancesWidth(item.font, text);
        return (bound >= 0 && bound <= room) || textWidth(item.font, text) <= room;
    };
    while (item.font.pointSize - 0.5 >= smallestPoints && !fits()) item.font.pointSize -= 0.5;
}

void fitFontToWidth(Item& item) {
    if (item.source) fitFontToWidth(item, item.source->text(item.field));
}

void paintPage(QPainter& painter, const LaidOutPage& page) {
    const QPaintDevice* d = painter.device();
    const DeviceScale s{d->logicalDpiX() / 25.4, d->logicalDpiY() / 25.4};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    FontOnPainter font(painter);
    for (const PlacedItem& i : page.items) {
        switch (i.kind) {
            case PlacedItem::Kind::Text: paintText(painter, font, s, i); break;
            case PlacedItem::Kind::Line:
            case PlacedItem::Kind::Rectangle: paintShape(painter, s, i); break;
            case PlacedItem::Kind::Picture: paintPicture(painter, s, i); break;
        }
    }
    painter.restore();
}

void preparePrinter(QPrinter& printer, const LaidOutReport& report) {
    const PageSetup& g = report.page;
    const QPageSize size(QSizeF(g.paperWidth, g.paperLength), QPageSize::Millimeter);
    QPageLayout layout(size, g.orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    printer.setFullPage(true);
    printer.setPageLayout(layout);
    if (!report.title.isEmpty()) printer.setDocName(report.title);
}

bool paintReport(QPrinter& printer, const LaidOutReport& report) {
    QPainter p;
    if (!p.begin(&printer)) return false;
    for (size_t n = 0; n < report.pages.size(); ++n) {
        if (n > 0 && !printer.newPage()) return false;
        paintPage(p, report.pages[n]);
    }
    return p.end();
}

bool writePdf(const LaidOutReport& report, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    preparePrinter(printer, report);
    return paintReport(printer, report);
}

bool printWithDialog(const LaidOutReport& report, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, report);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    return paintReport(printer, report);
}

}  // namespace reports
