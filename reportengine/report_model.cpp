/*
 * Builds and queries the report model: font and page size conversions, plus the containers that
 * own bands and items. Bands and items are held through unique_ptr, so the references the add
 * functions return stay valid as more are added. Every Band builder goes through add(). Lookups by
 * name or kind scan in insertion order and return the first match.
 */
#include "reportengine/report_model.h"

#include <cmath>
#include <stdexcept>

namespace reports {

// Example: 16 px is 16 * 72 / 96 = 12 pt; 15 px gives 11.25, rounded to 11.
FontSpec FontSpec::pixels(const QString& family, int px, bool bold) {
    // A design height in pixels becomes whole points, as the designs were drawn at 96 dpi.
    return points(family, std::round(px * 72.0 / kPixelsPerInch), bold);
}

FontSpec FontSpec::points(const QString& family, double pt, bool bold) {
    FontSpec f;
    f.family = family;
    f.pointSize = pt;
    f.bold = bold;
    return f;
}

// Landscape swaps the portrait sides: the default A4 then prints 297 wide and 210 high.
double PageSetup::pageWidth() const { return orientation == Orientation::Portrait ? paperWidth : paperLength; }
double PageSetup::pageHeight() const { return orientation == Orientation::Portrait ? paperLength : paperWidth; }

// Columns below 1 count as one. Example: A4 portrait with 10 mm margins is 190 printable, and two
// columns with a 10 mm gap are (190 - 10) / 2 = 90 mm each.
double PageSetup::columnWidth() const {
    const int n = columns < 1 ? 1 : columns;
    return (printableWidth() - (n - 1) * columnGap) / n;
}

Band::Band(BandKind kind, QString name, double height) : height(height), kind_(kind), name_(std::move(name)) {}

bool Band::fullWidth() const {
    return kind_ == BandKind::Title || kind_ == BandKind::PageHeader || kind_ == BandKind::PageFooter;
}

// The Item lives on the heap, so the returned reference survives later adds that grow items_.
Item& Band::add(Item item) {
    items_.push_back(std::make_unique<Item>(std::move(item)));
    return *items_.back();
}

namespace {

Item itemAt(const QString& name, ItemKind kind, const QRectF& geometry) {
    Item i;
    i.name = name;
    i.kind = kind;
    i.geometry = geometry;
    return i;
}

// A text item at a place, as wide as its text.
Item textItem(const QString& name, ItemKind kind, double left, double top, const FontSpec& font) {
    // Width and height 0 make the item as wide as its text.
    Item i = itemAt(name, kind, QRectF(left, top, 0, 0));
    i.font = font;
    return i;
}

}  // namespace

Item& Band::label(const QString& name, const QString& text, double left, double top, const FontSpec& font) {
    Item i = textItem(name, ItemKind::Label, left, top, font);
    i.text = text;
    return add(std::move(i));
}

Item& Band::dataField(const QString& name, DataSource& source, const QString& field, double left, double top,
                      const FontSpec& font) {
    Item i = textItem(name, ItemKind::DataField, left, top, font);
    // The band keeps only a pointer, so the source must outlive every layout of this report.
    i.source = &source;
    i.field = field;
    return add(std::move(i));
}

Item& Band::systemData(const QString& name, SystemField what, double left, double top, const FontSpec& font) {
    Item i = textItem(name, ItemKind::SystemData, left, top, font);
    i.system = what;
    return add(std::move(i));
}

Item& Band::memo(const QString& name, const QRectF& geometry, const FontSpec& font) {
    Item i = itemAt(name, ItemKind::Memo, geometry);
    i.font = font;
    return add(std::move(i));
}

Item& Band::rule(const QString& name, ShapeKind shape, const QRectF& geometry, const QColor& color, double penWidth) {
    Item i = itemAt(name, ItemKind::Shape, geometry);
    i.shape = shape;
    i.color = color;
    i.penWidth = penWidth;
    return add(std::move(i));
}

Item& Band::picture(const QString& name, const QImage& image, const QRectF& geometry, bool stretch) {
    Item i = itemAt(name, ItemKind::Picture, geometry);
    i.picture = image;
    i.stretch = stretch;
    return add(std::move(i));
}

// With duplicate names the first item added wins.
Item* Band::findItem(const QString& name) {
    for (auto& i : items_)
        if (i->name == name) return i.get();
    return nullptr;
}

Item& Band::item(const QString& name) {
    if (Item* i = findItem(name)) return *i;
    throw std::out_of_range("no item " + name.toStdString() + " in band " + name_.toStdString());
}

// The report owns the band; its name is not checked for uniqueness.
Band& Report::addBand(BandKind kind, const QString& name, double height) {
    bands_.push_back(std::make_unique<Band>(kind, name, height));
    return *bands_.back();
}

// Groups are kept in the order added and the layout treats the first as outermost; header and
// footer may be null.
void Report::addGroup(std::function<QVariant()> expression, Band* header, Band* footer) {
    groups_.push_back({std::move(expression), header, footer});
}

void Report::addSubDetail(Band& band, DataSource& source, std::function<void()> refresh) {
    subDetails_.push_back({&band, &source, std::move(refresh)});
}

// Only the first band of a kind is returned, so a second band of the same kind is never found this
// way.
Band* Report::band(BandKind kind) const {
    for (auto& b : bands_)
        if (b->kind() == kind) return b.get();
    return nullptr;
}

Band* Report::findBand(const QString& name) const {
    for (auto& b : bands_)
        if (b->name() == name) return b.get();
    return nullptr;
}

// Searches the bands in the order added and returns the first item of that name.
Item* Report::findItem(const QString& name) const {
    for (auto& b : bands_)
        if (Item* i = b->findItem(name)) return i;
    return nullptr;
}

}  // namespace reports
