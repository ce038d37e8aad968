/*
 * Puts a DataSet in a QTableView under a column list: the proxy gives the listed fields their
 * titles and centring, and arrange hides every other field and orders the listed ones as listed.
 * showInGrid installs the proxy with the grid as its parent, replaces and frees an older proxy the
 * grid owned, and arranges the grid again after each model reset. It also reselects the data set's
 * current record after each scroll. clearGrid takes the model off the grid.
 */
#include "core/grid_columns.h"

#include "core/dataset.h"

#include <QHeaderView>
#include <QTableView>

namespace core {

GridColumns::GridColumns(DataSet* data, std::vector<GridColumn> columns, QObject* parent)
    : QIdentityProxyModel(parent), data_(data), columns_(std::move(columns)) {
    setSourceModel(data);
}

// Fields match without regard to case, and the first listed entry wins. Returns nullptr for a
// section out of range or a field not listed; such a column keeps the source's header and
// alignment.
const GridColumn* GridColumns::column(int section) const {
    if (section < 0 || section >= data_->columnCount()) return nullptr;
    const QString field = data_->fieldNames().value(section);
    for (const GridColumn& c : columns_)
        if (field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

QVariant GridColumns::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        if (const GridColumn* c = column(section)) return QString::fromLatin1(c->title);
    return QIdentityProxyModel::headerData(section, orientation, role);
}

QVariant GridColumns::data(const QModelIndex& index, int role) const {
    if (role == Qt::TextAlignmentRole) {
        const GridColumn* c = column(index.column());
        if (c && c->centred) return QVariant(Qt::AlignCenter);
    }
    return QIdentityProxyModel::data(index, role);
}

// Every column is hidden first; then each listed field found in the data set is shown and moved to
// the next visual place. Example: list B, A over fields A, B, C gives visual order B, A with C
// hidden. A listed field the data set lacks takes no place, and a width of 0 or less keeps the
// current width.
void GridColumns::arrange(QTableView* grid) const {
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < data_->columnCount(); ++c) grid->setColumnHidden(c, true);
    int visual = 0;
    for (const GridColumn& c : columns_) {
        const int logical = data_->fieldIndex(QString::fromLatin1(c.field));
        if (logical < 0) continue;
        grid->setColumnHidden(logical, false);
        header->moveSection(header->visualIndex(logical), visual++);
        if (c.width > 0) grid->setColumnWidth(logical, c.width);
    }
    if (data_->recNo() >= 0) grid->selectRow(data_->recNo());
}

GridColumns* showInGrid(QTableView* grid, GridColumns* view) {
    QAbstractItemModel* old = grid->model();
    view->setParent(grid);
    grid->setModel(view);
    // Only a model the grid owned is freed, and never the one just installed. deleteLater lets
    // code still running inside the old model finish.
    if (old && old->parent() == grid && old != view) old->deleteLater();
    view->arrange(grid);
    // A reset can change the data set's columns, so hiding and ordering are applied again. The
    // connection ends when either the view or the grid is destroyed.
    QObject::connect(view, &QAbstractItemModel::modelReset, grid, [view, grid] { view->arrange(grid); });
    DataSet* data = view->dataSet();
    QObject::connect(data, &DataSet::afterScroll, view, [data, grid] {
        if (data->recNo() >= 0) grid->selectRow(data->recNo());
    });
    return view;
}

GridColumns* showInGrid(QTableView* grid, DataSet* data, std::vector<GridColumn> columns) {
    return showInGrid(grid, new GridColumns(data, std::move(columns), grid));
}

void clearGrid(QTableView* grid) {
    QAbstractItemModel* old = grid->model();
    if (!old) return;
    grid->setModel(nullptr);
    // A model owned by something else is only taken off the grid, not deleted.
    if (old->parent() == grid) delete old;
}

}  // namespace core
