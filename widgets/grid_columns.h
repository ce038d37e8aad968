#pragma once
// A grid's own view of a data set: only the named fields, in the given order, with this
// grid's titles, widths and alignment. Several grids may show one data set with
// different titles; the data set itself is never changed by a grid.
#include <QIdentityProxyModel>
#include <QPointer>
#include <vector>

class QAbstractItemModel;
class QHeaderView;
class QTableView;

namespace core {

class DataSet;

struct GridColumn {
    const char* field;
    const char* title;
    int width = 0;  // 0: as wide as its title and values
    bool centred = false;
};

class GridColumns : public QIdentityProxyModel {
    Q_OBJECT
public:
    GridColumns(DataSet* data, std::vector<GridColumn> columns, QObject* parent = nullptr);
    DataSet* dataSet() const;
    // The column shown in a section, nullptr for a field this grid does not show.
    const GridColumn* column(int section) const;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Over a windowed data set, whether the grid's scroll bar covers every row from the
    // start (the rows are counted when the grid is arranged; the default) or grows as the
    // grid scrolls to rows not yet read (nothing is counted for the grid).
    void setCountsRows(bool on) { countsRows_ = on; }
    bool countsRows() const { return countsRows_; }
    // Hides the other fields and puts these in their order and widths, each widened to
    // its title and values where they need more.
    void arrange(QTableView* grid) const;

private:
    QPointer<DataSet> data_;  // null once the data set is gone (a grid may repaint its header later)
    std::vector<GridColumn> columns_;
    bool countsRows_ = true;
};

// The data set a grid's model shows: the model itself, or the one behind a GridColumns;
// nullptr for any other model.
DataSet* dataSetOf(QAbstractItemModel* model);

// The width a section needs for its title, in the header's font and style.
int titleWidth(const QHeaderView* header, int section);
// The width a column needs for its title and the widest of its values, in the grid's
// fonts. Over a data set only the rows it holds in memory are measured (a windowed one
// reads nothing for this); over any other model the first few thousand rows.
int contentsWidth(const QTableView* grid, int column);
// Widens every shown column that is narrower than its contents; none gets narrower.
void fitColumnsToContents(QTableView* grid);

// Shows the view in the grid (the grid owns it from then on, and a view it had before is
// dropped), keeps the arrangement after every re-query, widens the columns as rows are
// read and keeps the grid's selected row on the data set's current row. The grid's
// scroll bar covers every row of a windowed data set (its rows are counted) unless the
// view was told otherwise. Returns the view.
GridColumns* showInGrid(QTableView* grid, GridColumns* view);
GridColumns* showInGrid(QTableView* grid, DataSet* data, std::vector<GridColumn> columns);
// Takes the view shown by showInGrid out of the grid, which then shows nothing.
void clearGrid(QTableView* grid);
// Gives the grid another model (nullptr: none). Nothing of the old one stays behind: the
// selection models made for it go, and so does the old model when the grid owns it
// (with every connection made for it), once the event loop runs again.
void setGridModel(QTableView* grid, QAbstractItemModel* model);

}  // namespace core
