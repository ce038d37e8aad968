#include "reportengine/report_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace reports {

namespace {

struct DeviceScale {
    double x;  // device pixels per millimetre
    double y;
    QRectF map(const QRectF& mm) const { return QRectF(mm.left() * x, mm.top() * y, mm.width() * x, mm.height() * y); }
    QPointF map(const QPointF& mm) const { return QPointF(mm.x() * x, mm.y() * y); }
    double pen(double layoutPixels) const { return layoutPixels * x * 25.4 / kPixelsPerInch; }
};

void paintText(QPainter& p, const DeviceScale& s, const PlacedItem& i) {
    p.setFont(toQFont(i.font));
    QRectF r = s.map(i.rect);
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

QFont toQFont(const FontSpec& spec) {
    QFont f(spec.family);
    f.setPointSizeF(spec.pointSize);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    return f;
}

double textWidth(const FontSpec& font, const QString& text) {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(kPixelsPerInch / 0.0254));
        image.setDotsPerMeterY(qRound(kPixelsPerInch / 0.0254));
        return image;
    }();
    return QFontMetricsF(toQFont(font), &device).horizontalAdvance(text);
}

void fitFontToWidth(Item& item, const QString& text, double smallestPoints) {
    // A little room for the printer's own rounding of glyph widths.
    const double room = item.geometry.width() * 0.97;
    if (room <= 0) return;
    while (item.font.pointSize - 0.5 >= smallestPoints && textWidth(item.font, text) > room) item.font.pointSize -= 0.5;
}

void fitFontToWidth(Item& item) {
    if (item.source) fitFontToWidth(item, item.source->text(item.field));
}

void paintPage(QPainter& painter, const LaidOutPage& page) {
    const QPaintDevice* d = painter.device();
    const DeviceScale s{d->logicalDpiX() / 25.4, d->logicalDpiY() / 25.4};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const PlacedItem& i : page.items) {
        switch (i.kind) {
            case PlacedItem::Kind::Text: paintText(painter, s, i); break;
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
