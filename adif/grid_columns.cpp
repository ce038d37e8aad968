#include "adif/grid_columns.h"

#include "datasets/dataset.h"

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QPalette>

namespace adif {

namespace {

// The import grids' view: the call in bold on a pale background.
class ImportGridColumns : public core::GridColumns {
public:
    using core::GridColumns::GridColumns;

    QVariant data(const QModelIndex& index, int role) const override {
        const core::GridColumn* c = column(index.column());
        if (c && qstricmp(c->field, "call") == 0) {
            if (role == Qt::FontRole) {
                QFont font(QStringLiteral("Times New Roman"), 9);
                font.setBold(true);
                return font;
            }
            if (role == Qt::BackgroundRole) return QColor(0xF9, 0xF0, 0xDF);
        }
        return core::GridColumns::data(index, role);
    }
};

// The titles take their colour from the header's palette, not from a style sheet rule:
// the style keeps a picture of each title, found again by the palette it is painted with,
// and a rule for the sections hands it a new palette at every paint, so that each repaint
// (every step of an import's progress) would keep pictures never used again. The window's
// style sheets give the header the style's palette when they polish it: the colour is
// given back at once.
class TitleColour : public QObject {
public:
    explicit TitleColour(QHeaderView* header) : QObject(header) {
        setObjectName(QStringLiteral("TitleColour"));
        colour(header);
        header->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange) colour(static_cast<QWidget*>(watched));
        return false;
    }

private:
    static void colour(QWidget* header) {
        const QColor titles(0xC9, 0xC8, 0xAB);
        if (header->palette().color(QPalette::Button) == titles) return;
        QPalette p = header->palette();
        p.setColor(QPalette::Button, titles);
        header->setPalette(p);
    }
};

}  // namespace

void showInImportGrid(QTableView* grid, core::DataSet* data, std::vector<GridColumn> columns) {
    // The grid's look first: set on a grid that already holds the whole log, each of these
    // would pass over all its rows again.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(18);
    const QString sheet = QStringLiteral("QTableView { background: #ECEEF0; }");
    if (grid->styleSheet() != sheet) grid->setStyleSheet(sheet);
    for (QHeaderView* header : {grid->horizontalHeader(), grid->verticalHeader()})
        if (!header->findChild<QObject*>(QStringLiteral("TitleColour"), Qt::FindDirectChildrenOnly)) new TitleColour(header);
    core::showInGrid(grid, new ImportGridColumns(data, std::move(columns), grid));
}

}  // namespace adif
