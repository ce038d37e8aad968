#pragma once
// The banded report model: a page set-up, bands of positioned items, the master data
// with its groups and sub-details, and the hooks that run before each band prints.
// A report is laid out into pages by layOut() (report_layout.h); the back ends paint
// or export those pages.
#include "reportengine/data_source.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace reports {

// Layout pixels are screen pixels at zoom 100: 96 to the inch.
constexpr double kPixelsPerInch = 96.0;
constexpr double pixelsToMm(double px) { return px * 25.4 / kPixelsPerInch; }
constexpr double mmToPixels(double mm) { return mm * kPixelsPerInch / 25.4; }

enum class Unit { Millimetre, Pixel };
// A length given in a unit, in millimetres.
constexpr double toMm(double value, Unit unit) { return unit == Unit::Pixel ? pixelsToMm(value) : value; }

// A font as the designs give it: family, size in points and style.
struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    // A font given by its height in layout pixels ("Arial 13 px" is 10 pt).
    static FontSpec pixels(const QString& family, int px, bool bold = false);
    static FontSpec points(const QString& family, double pt, bool bold = false);
    bool operator==(const FontSpec&) const = default;
};

enum class Orientation { Portrait, Landscape };

// Paper, margins and columns; every length in millimetres (see toMm()).
struct PageSetup {
    double paperWidth = 210;  // as the paper stands in portrait
    double paperLength = 297;
    Orientation orientation = Orientation::Portrait;
    double topMargin = 10;
    double bottomMargin = 10;
    double leftMargin = 10;
    double rightMargin = 10;
    int columns = 1;
    double columnGap = 0;

    // The page as it is printed: width and height after the orientation.
    double pageWidth() const;
    double pageHeight() const;
    double printableWidth() const { return pageWidth() - leftMargin - rightMargin; }
    double columnWidth() const;
};

enum class ItemKind { Label, DataField, SystemData, Memo, Shape, Picture };
enum class SystemField { Date, Time, DateTime, PageNumber, ReportTitle };
enum class ShapeKind { HorizontalLine, VerticalLine, Rectangle };

// One thing a band prints. Geometry is in layout pixels from the band's top left.
// Hooks may change any field before the band prints.
struct Item {
    QString name;
    ItemKind kind = ItemKind::Label;
    QRectF geometry;      // width 0: as wide as its text
    bool enabled = true;  // a disabled item is not printed
    FontSpec font;
    QColor color = Qt::black;  // text colour, or the pen of a shape
    QColor background;         // invalid: transparent
    Qt::Alignment alignment = Qt::AlignLeft;

    QString text;                  // Label: caption; Memo: its lines joined by '\n'
    DataSource* source = nullptr;  // DataField: the data and its field
    QString field;
    SystemField system = SystemField::Date;
    QString format;  // SystemData Date/Time: the format ("dd/MM/yyyy")

    ShapeKind shape = ShapeKind::Rectangle;
    double penWidth = 1;  // pixels
    QColor brush;         // invalid: no fill

    QImage picture;
    bool stretch = false;

    // The memo's lines.
    QStringList lines() const { return text.split(QLatin1Char('\n')); }
    void setLines(const QStringList& lines) { text = lines.join(QLatin1Char('\n')); }
};

enum class BandKind { Title, PageHeader, GroupHeader, Detail, SubDetail, GroupFooter, PageFooter };

class Band;

// What a before-print hook sees and may decide.
struct BandEvent {
    Band& band;
    int pageNumber;
    bool printBand = true;  // false: the band is skipped this time
    bool newPage = false;   // true: the band starts a new page
};

class Band {
public:
    Band(BandKind kind, QString name, double height);
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return kind_; }
    const QString& name() const { return name_; }
    // Title, page header and page footer span the page; the others stand in a column.
    bool fullWidth() const;

    double height = 0;    // layout pixels
    bool enabled = true;  // a disabled band never prints
    bool forceNewPage = false;
    std::function<void(BandEvent&)> beforePrint;

    Item& add(Item item);
    Item& label(const QString& name, const QString& text, double left, double top, const FontSpec& font);
    Item& dataField(const QString& name, DataSource& source, const QString& field, double left, double top,
                    const FontSpec& font);
    Item& systemData(const QString& name, SystemField what, double left, double top, const FontSpec& font);
    Item& memo(const QString& name, const QRectF& geometry, const FontSpec& font);
    Item& rule(const QString& name, ShapeKind shape, const QRectF& geometry, const QColor& color, double penWidth = 1);
    Item& picture(const QString& name, const QImage& image, const QRectF& geometry, bool stretch);

    // The item of that name; throws std::out_of_range when there is none.
    Item& item(const QString& name);
    Item* findItem(const QString& name);
    const std::vector<std::unique_ptr<Item>>& items() const { return items_; }

private:
    BandKind kind_;
    QString name_;
    std::vector<std::unique_ptr<Item>> items_;
};

class Report {
public:
    Report() = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString title;
    PageSetup page;
    FontSpec font;    // the report's base font (the text export sizes its cells by it)
    QDate printDate;  // invalid: today
    bool firstPageHeader = true;
    bool lastPageFooter = true;
    bool printIfEmpty = true;

    // The master data: the detail band and the groups run once per row; none: one pass.
    DataSource* master = nullptr;

    // Runs once before the report is laid out; may change anything.
    std::function<void()> beforePrint;

    Band& addBand(BandKind kind, const QString& name, double height);
    // A group over the master rows: the header prints when expression changes from the
    // previous row, the footer after the last row with the same value.
    void addGroup(std::function<QVariant()> expression, Band* header, Band* footer);
    // A sub-detail: for each master row, refresh (when given) re-reads the band's data,
    // then the band prints once per row of source.
    void addSubDetail(Band& band, DataSource& source, std::function<void()> refresh = {});

    Band* band(BandKind kind) const;  // the first band of the kind, or null
    Band* findBand(const QString& name) const;
    Item* findItem(const QString& name) const;

    struct Group {
        std::function<QVariant()> expression;
        Band* header = nullptr;
        Band* footer = nullptr;
    };
    struct SubDetail {
        Band* band = nullptr;
        DataSource* source = nullptr;
        std::function<void()> refresh;
    };
    const std::vector<std::unique_ptr<Band>>& bands() const { return bands_; }
    const std::vector<Group>& groups() const { return groups_; }
    const std::vector<SubDetail>& subDetails() const { return subDetails_; }

private:
    std::vector<std::unique_ptr<Band>> bands_;
    std::vector<Group> groups_;
    std::vector<SubDetail> subDetails_;
};

}  // namespace reports
