#include "adif/grid_columns.h"

#include "core/dataset.h"

#include <QColor>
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
    // The titles take their colour from the headers' own palette (after the style sheet,
    // which gives the headers the palette of the program's style): the style keeps a
    // picture of each title, found again by the palette it is painted with, and a style
    // sheet rule for the sections would hand it a new palette at every paint, so that
    // each repaint (every step of an import's progress) would keep pictures never used again.
    const QColor titles(0xC9, 0xC8, 0xAB);
    for (QHeaderView* header : {grid->horizontalHeader(), grid->verticalHeader()}) {
        QPalette p = header->palette();
        p.setColor(QPalette::Button, titles);
        header->setPalette(p);
    }
    core::showInGrid(grid, new ImportGridColumns(data, std::move(columns), grid));
}

}  // namespace adif
