/*
 * Turns a Report into pages of PlacedItems by walking the master rows once and, for each row,
 * printing the group headers, the detail band, each sub-detail's rows and the group footers. A
 * single Layouter carries the running state: the current page, the vertical position y_ in
 * millimetres, and the column being filled. Title, page header and page footer are placed at the
 * page's left margin. The other bands go through printBand, which moves to the next column or a
 * new page when a band would run into the space kept for the page footer. Each band's beforePrint
 * hook runs just before the band is placed and may skip it or ask for a page break.
 */
#include "reportengine/report_layout.h"

#include <QTime>

namespace reports {

// Linear scan; the pointers point into items and stay valid only while the page's vector is left
// unchanged.
std::vector<const PlacedItem*> LaidOutPage::all(const QString& name) const {
    std::vector<const PlacedItem*> out;
    for (const PlacedItem& i : items)
        if (i.name == name) out.push_back(&i);
    return out;
}

const PlacedItem* LaidOutPage::find(const QString& name) const {
    for (const PlacedItem& i : items)
        if (i.name == name) return &i;
    return nullptr;
}

std::vector<const PlacedItem*> LaidOutReport::all(const QString& name) const {
    std::vector<const PlacedItem*> out;
    for (const LaidOutPage& p : pages) {
        const auto some = p.all(name);
        out.insert(out.end(), some.begin(), some.end());
    }
    return out;
}

namespace {

// Tolerance for bands that fill a column exactly.
constexpr double kEpsilon = 1e-6;

class Layouter {
public:
    explicit Layouter(Report& r) : r_(r) {}

    // The report's hook runs before anything is copied, so any change it makes to the title, page
    // set-up, font or print date takes effect.
    LaidOutReport run() {
        if (r_.beforePrint) r_.beforePrint();
        out_.title = r_.title;
        out_.page = r_.page;
        out_.font = r_.font;
        printDate_ = r_.printDate.isValid() ? r_.printDate : QDate::currentDate();

        // Without a master the loop runs once. A master with zero rows gives no page unless
        // printIfEmpty; then the single page holds only the title, page header and page footer.
        const int rows = r_.master ? r_.master->count() : 1;
        if (rows == 0 && !r_.printIfEmpty) return std::move(out_);
        startPage();
        std::vector<QVariant> keys(r_.groups().size());
        for (int i = 0; i < rows; ++i) {
            if (r_.master) r_.master->seek(i);
            const std::vector<QVariant> now = groupKeys();
            // On the first row every header prints (broken 0). After that, headers print only from
            // the outermost changed key inward: keys (A,1) then (A,2) give broken 1, so only the
            // inner header prints.
            const size_t broken = i == 0 ? 0 : firstChange(keys, now);
            keys = now;
            for (size_t g = broken; g < r_.groups().size(); ++g)
                if (Band* h = r_.groups()[g].header) printBand(*h);
            if (Band* d = r_.band(BandKind::Detail)) printBand(*d);
            for (const Report::SubDetail& s : r_.subDetails()) {
                // refresh runs before the sub-detail's rows are counted, so it can re-read them
                // for the master row now current.
                if (s.refresh) s.refresh();
                for (int j = 0; j < s.source->count(); ++j) {
                    s.source->seek(j);
                    printBand(*s.band);
                }
            }
            // A group ends before a row whose key differs; its footer still reads this row.
            size_t ending = 0;
            // Peeks at the next row's keys, then seeks back so the footers read row i. rows > 1
            // only when a master exists. On the last row ending stays 0 and every footer prints.
            if (i + 1 < rows) {
                r_.master->seek(i + 1);
                ending = firstChange(keys, groupKeys());
                r_.master->seek(i);
            }
            // Footers print innermost first, down to the outermost group whose key changes; the
            // post-decrement test stops at ending without wrapping below 0.
            for (size_t g = r_.groups().size(); g-- > ending;)
                if (Band* f = r_.groups()[g].footer) printBand(*f);
        }
        // Only the last page's footer is subject to lastPageFooter.
        finishPage(true);
        return std::move(out_);
    }

private:
    std::vector<QVariant> groupKeys() const {
        std::vector<QVariant> k;
        for (const Report::Group& g : r_.groups()) k.push_back(g.expression ? g.expression() : QVariant());
        return k;
    }

    // Index of the first differing key, outer groups first. It returns a.size() when none differ,
    // and then no header or footer prints. Both vectors hold one key per group.
    static size_t firstChange(const std::vector<QVariant>& a, const std::vector<QVariant>& b) {
        for (size_t g = 0; g < a.size(); ++g)
            if (a[g] != b[g]) return g;
        return a.size();
    }

    const PageSetup& page() const { return r_.page; }

    double footerHeight() const {
        const Band* f = r_.band(BandKind::PageFooter);
        return f && f->enabled ? pixelsToMm(f->height) : 0;
    }
    // The page footer's height is kept free on every page while that band is enabled, even on a
    // last page where lastPageFooter keeps the footer from printing.
    double bottomLimit() const { return page().pageHeight() - page().bottomMargin - footerHeight(); }

    // Appends a page numbered after the ones before it and lays out from the top margin. The title
    // prints on the first page only; the page header prints on later pages, or on the first when
    // firstPageHeader is set.
    void startPage() {
        LaidOutPage p;
        p.number = static_cast<int>(out_.pages.size()) + 1;
        out_.pages.push_back(std::move(p));
        y_ = page().topMargin;
        if (out_.pages.size() == 1)
            if (Band* t = r_.band(BandKind::Title)) printFullWidth(*t);
        if (Band* h = r_.band(BandKind::PageHeader))
            if (out_.pages.size() > 1 || r_.firstPageHeader) printFullWidth(*h);
        // The column area begins below the title and header.
        columnTop_ = y_;
        column_ = 0;
        columnsUsed_ = false;
    }

    // Places the page footer at a fixed spot above the bottom margin, whatever y_ has reached.
    void finishPage(bool last) {
        Band* f = r_.band(BandKind::PageFooter);
        if (!f || !f->enabled || (last && !r_.lastPageFooter)) return;
        BandEvent ev{*f, currentPage()};
        if (f->beforePrint) f->beforePrint(ev);
        if (ev.printBand)
            place(*f, page().leftMargin, page().pageHeight() - page().bottomMargin - pixelsToMm(f->height));
    }

    int currentPage() const { return static_cast<int>(out_.pages.size()); }

    void newPage() {
        finishPage(false);
        startPage();
    }

    void printFullWidth(Band& b) {
        if (!b.enabled) return;
        BandEvent ev{b, currentPage()};
        if (b.beforePrint) b.beforePrint(ev);
        if (!ev.printBand) return;
        place(b, page().leftMargin, y_);
        y_ += pixelsToMm(b.height);
    }

    // Flows a column band; the hook sees forceNewPage as ev.newPage and may change it or skip the
    // band.
    void printBand(Band& b) {
        if (!b.enabled) return;
        BandEvent ev{b, currentPage()};
        ev.newPage = b.forceNewPage;
        if (b.beforePrint) b.beforePrint(ev);
        if (!ev.printBand) return;
        // A break is taken only when a column band already stands on this page, so a break asked
        // for by the page's first band adds no empty page.
        if (ev.newPage && columnsUsed_) newPage();
        const double h = pixelsToMm(b.height);
        // A band that does not fit moves on only if its column already holds something. A band
        // taller than a whole column is placed at the column top and runs past the limit, rather
        // than breaking pages forever.
        if (y_ + h > bottomLimit() + kEpsilon && y_ > columnTop_ + kEpsilon) {
            // Columns below 1 count as one; newPage resets to column 0.
            if (column_ + 1 < std::max(1, page().columns)) {
                ++column_;
                y_ = columnTop_;
            } else {
                newPage();
            }
        }
        // Example: left margin 10, columnWidth 90 and gap 10 put column 1 at x = 10 + 1 * 100 =
        // 110 mm.
        const double x = page().leftMargin + column_ * (page().columnWidth() + page().columnGap);
        place(b, x, y_);
        y_ += h;
        columnsUsed_ = true;
    }

    // Time and the time part of DateTime read the clock at layout, not printDate. DateTime ignores
    // the item's format, and PageNumber is the page being laid out.
    QString systemText(const Item& i) const {
        switch (i.system) {
            case SystemField::Date:
                return printDate_.toString(i.format.isEmpty() ? QStringLiteral("dd/MM/yyyy") : i.format);
            case SystemField::Time:
                return QTime::currentTime().toString(i.format.isEmpty() ? QStringLiteral("hh.mm") : i.format);
            case SystemField::DateTime:
                return printDate_.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ')
                       + QTime::currentTime().toString(QStringLiteral("hh.mm"));
            case SystemField::PageNumber: return QString::number(currentPage());
            case SystemField::ReportTitle: return r_.title;
        }
        return {};
    }

    // Copies each enabled item onto the last page, turning its pixel geometry into millimetres
    // offset by the band's origin (x0, y0). A width or height of zero stays zero.
    void place(const Band& b, double x0, double y0) {
        LaidOutPage& p = out_.pages.back();
        for (const auto& ip : b.items()) {
            const Item& i = *ip;
            if (!i.enabled) continue;
            PlacedItem o;
            o.name = i.name;
            o.band = b.name();
            const QRectF g = i.geometry;
            o.rect = QRectF(x0 + pixelsToMm(g.left()), y0 + pixelsToMm(g.top()), pixelsToMm(g.width()),
                            pixelsToMm(g.height()));
            o.font = i.font;
            o.color = i.color;
            o.background = i.background;
            o.alignment = i.alignment;
            switch (i.kind) {
                case ItemKind::Label: o.text = i.text; break;
                // Reads the source's current row at the moment the band is placed, so run() seeks
                // the master before each band.
                case ItemKind::DataField: o.text = i.source ? i.source->text(i.field) : QString(); break;
                case ItemKind::SystemData: o.text = systemText(i); break;
                case ItemKind::Memo:
                    o.text = i.text;
                    o.multiLine = true;
                    break;
                case ItemKind::Shape:
                    o.penWidth = i.penWidth;
                    o.brush = i.brush;
                    if (i.shape == ShapeKind::Rectangle) {
                        o.kind = PlacedItem::Kind::Rectangle;
                    } else {
                        // A rule runs through the middle of its box.
                        o.kind = PlacedItem::Kind::Line;
                        // The box collapses to its horizontal or vertical midline; a Line's rect
                        // holds its two ends.
                        const QRectF r = o.rect;
                        o.rect = i.shape == ShapeKind::HorizontalLine
                                     ? QRectF(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()))
                                     : QRectF(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
                    }
                    break;
                case ItemKind::Picture:
                    o.kind = PlacedItem::Kind::Picture;
                    o.image = i.picture;
                    o.stretch = i.stretch;
                    break;
            }
            p.items.push_back(std::move(o));
        }
    }

    Report& r_;
    LaidOutReport out_;
    QDate printDate_;
    // Top of the next band on the current page, in millimetres from the paper's top.
    double y_ = 0;
    double columnTop_ = 0;
    int column_ = 0;
    // Whether any column band has been placed on the current page yet.
    bool columnsUsed_ = false;
};

}  // namespace

LaidOutReport layOut(Report& report) { return Layouter(report).run(); }

}  // namespace reports
