#pragma once
// Laying a banded report out into pages of positioned items, the form both back ends
// (painting and text export) and the tests read.
#include "reportengine/report_model.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <vector>

namespace reports {

// One item as it stands on a page. Positions are millimetres from the paper's top left.
struct PlacedItem {
    enum class Kind { Text, Line, Rectangle, Picture };
    Kind kind = Kind::Text;
    QString name;  // the item's name in its band
    QString band;  // the band's name
    QRectF rect;   // Line: from its top left to its bottom right
    QString text;  // Text: the printed text, lines joined by '\n'
    bool multiLine = false;
    FontSpec font;
    QColor color;       // text colour, or the pen
    QColor background;  // invalid: transparent
    Qt::Alignment alignment = Qt::AlignLeft;
    double penWidth = 1;  // layout pixels
    QColor brush;         // invalid: no fill
    QImage image;
    bool stretch = false;
};

struct LaidOutPage {
    int number = 0;  // 1-based
    std::vector<PlacedItem> items;

    // The items of that name on this page, in the order they were placed.
    std::vector<const PlacedItem*> all(const QString& name) const;
    // The first item of that name; null when there is none.
    const PlacedItem* find(const QString& name) const;
};

struct LaidOutReport {
    QString title;
    PageSetup page;
    FontSpec font;  // the report's base font
    std::vector<LaidOutPage> pages;

    // The items of that name on every page, in page order.
    std::vector<const PlacedItem*> all(const QString& name) const;
};

// Runs the report: its before-print hook, then the bands over the master rows with
// their groups and sub-details, flowing column bands down the columns and pages.
LaidOutReport layOut(Report& report);

}  // namespace reports
