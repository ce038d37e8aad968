#include "adif/grid_columns.h"

#include "core/dataset.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>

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
    grid->setStyleSheet(QStringLiteral("QTableView { background: #ECEEF0; } QHeaderView::section { background: #C9C8AB; }"));
    core::showInGrid(grid, new ImportGridColumns(data, std::move(columns), grid));
}

}  // namespace adif
