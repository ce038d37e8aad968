#include "widgets/grid_columns.h"

#include "datasets/dataset.h"
#include "widgets/grid_end.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>

#include <algorithm>

namespace core {

GridColumns::GridColumns(DataSet* data, std::vector<GridColumn> columns, QObject* parent)
    : QIdentityProxyModel(parent), data_(data), columns_(std::move(columns)) {
    setSourceModel(data);
}

DataSet* GridColumns::dataSet() const { return data_.data(); }

DataSet* dataSetOf(QAbstractItemModel* model) {
    if (auto* view = qobject_cast<GridColumns*>(model)) return view->dataSet();
    return qobject_cast<DataSet*>(model);
}

const GridColumn* GridColumns::column(int section) const {
    if (!data_ || section < 0 || section >= data_->columnCount()) return nullptr;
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

namespace {

// Rows measured for a column's width; more than any grid over the county tables holds.
constexpr int kMeasuredRows = 5000;

// Widens a grid's columns again when it is shown or its font or style changes.
class FitOnShow : public QObject {
public:
    explicit FitOnShow(QTableView* grid) : QObject(grid), grid_(grid) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == grid_ && (event->type() == QEvent::Show || event->type() == QEvent::FontChange ||
                                 event->type() == QEvent::StyleChange))
            fitColumnsToContents(grid_);
        return false;
    }

private:
    QTableView* grid_;
};

}  // namespace

int titleWidth(const QHeaderView* header, int section) {
    // The style's own measure holds the style sheet's font and padding; a title smaller
    // than the shortest section is measured in the header's font.
    const int hint = header->sectionSizeHint(section);
    if (hint > header->minimumSectionSize()) return hint;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return header->fontMetrics().horizontalAdvance(header->model()->headerData(section, header->orientation()).toString()) +
           2 * margin + 1;
}

namespace {

// The rows a column's width is measured on: those in memory.
std::vector<int> measuredRows(const QTableView* grid) {
    QAbstractItemModel* m = grid->model();
    std::vector<int> rows;
    if (const DataSet* data = dataSetOf(m)) {
        rows = data->rowsHeld();
        if (rows.size() > static_cast<size_t>(kMeasuredRows)) rows.resize(kMeasuredRows);
    } else {
        const int n = std::min(m->rowCount(), kMeasuredRows);
        for (int r = 0; r < n; ++r) rows.push_back(r);
    }
    return rows;
}

// The width a cell needs for its text in the grid's fonts; 0 for an empty cell.
class CellWidth {
public:
    explicit CellWidth(const QTableView* grid)
        : grid_(grid),
          room_(2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 2 + (grid->showGrid() ? 1 : 0)),
          viewMetrics_(grid->font()) {}
    int operator()(const QModelIndex& index) const {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) return 0;
        const QVariant font = index.data(Qt::FontRole);
        const int advance = font.isValid() ? QFontMetrics(font.value<QFont>().resolve(grid_->font())).horizontalAdvance(text)
                                           : viewMetrics_.horizontalAdvance(text);
        return advance + room_;
    }

private:
    const QTableView* grid_;
    int room_;
    QFontMetrics viewMetrics_;
};

int widthOf(const QTableView* grid, int column, const std::vector<int>& rows, bool withTitle) {
    const QAbstractItemModel* m = grid->model();
    int width = 0;
    if (withTitle && !grid->horizontalHeader()->isHidden()) width = titleWidth(grid->horizontalHeader(), column);
    const CellWidth cellWidth(grid);
    const int count = m->rowCount();
    for (int r : rows) {
        if (r >= count) break;
        width = std::max(width, cellWidth(m->index(r, column)));
    }
    return width;
}

// The rows from first to last that the data set holds in memory.
std::vector<int> heldRowsBetween(const DataSet* data, int first, int last) {
    std::vector<int> rows;
    for (int r : data->rowsHeld())
        if (r >= first && r <= last) rows.push_back(r);
    return rows;
}

// Whether the grid shows the view. While a grid takes another model its headers let go
// of the old one first, and the old view may still hand the grid rows meanwhile (a
// windowed data set fetching more as the scroll bar moves).
bool shows(const QTableView* grid, const QAbstractItemModel* view) {
    return grid->model() == view && grid->horizontalHeader()->model() == view;
}

// Widens the shown columns that the rows need more room for.
void widenFor(QTableView* grid, const std::vector<int>& rows, bool withTitle) {
    if (!grid->model()) return;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        const int wanted = widthOf(grid, c, rows, withTitle);
        if (wanted > grid->columnWidth(c)) grid->setColumnWidth(c, wanted);
    }
}

}  // namespace

int contentsWidth(const QTableView* grid, int column) { return widthOf(grid, column, measuredRows(grid), true); }

void fitColumnsToContents(QTableView* grid) {
    if (!grid->model()) return;
    widenFor(grid, measuredRows(grid), true);
}

void GridColumns::arrange(QTableView* grid) const {
    QHeaderView* header = grid->horizontalHeader();
    if (!data_) return;
    {
        // Told of every column hidden, moved or widened, the grid would lay itself out
        // again each time: it is laid out once, when the columns are in place.
        const QSignalBlocker quiet(header);
        // A grid over the log arranged again (after a re-query) keeps the widths its
        // columns grew to as rows were read.
        const bool again = data_->windowed() && grid->property("arrangedView").value<const void*>() == this;
        grid->setProperty("arrangedView", QVariant::fromValue<const void*>(this));
        std::vector<int> had(static_cast<size_t>(data_->columnCount()), 0);
        for (int c = 0; again && c < data_->columnCount(); ++c) had[c] = grid->isColumnHidden(c) ? 0 : grid->columnWidth(c);
        for (int c = 0; c < data_->columnCount(); ++c) grid->setColumnHidden(c, true);
        int visual = 0;
        for (const GridColumn& c : columns_) {
            const int logical = data_->fieldIndex(QString::fromLatin1(c.field));
            if (logical < 0) continue;
            grid->setColumnHidden(logical, false);
            header->moveSection(header->visualIndex(logical), visual++);
            grid->setColumnWidth(logical, std::max(had[logical], c.width > 0 ? c.width : header->minimumSectionSize()));
        }
        // A windowed data set tells the grid of every row once they are counted.
        if (countsRows_ && data_->windowed() && data_->isActive()) data_->recordCount();
        // Choosing the row may have the grid fetch its first rows: they are measured too.
        if (data_->recNo() >= 0) grid->selectRow(data_->recNo());
        fitColumnsToContents(grid);
    }
    grid->doItemsLayout();
}

void setGridModel(QTableView* grid, QAbstractItemModel* model) {
    QAbstractItemModel* old = grid->model();
    if (old == model) return;
    grid->setModel(model);
    // The grid and each of its headers made a selection model for the new model, and
    // kept the ones of the old (for no model, over an empty model that never goes away):
    // only the grid's own new one stays.
    for (QItemSelectionModel* s : grid->findChildren<QItemSelectionModel*>())
        if (s != grid->selectionModel()) s->deleteLater();
    // The old view goes with the connections made for it.
    if (old && old->parent() == grid) old->deleteLater();
}

GridColumns* showInGrid(QTableView* grid, GridColumns* view) {
    if (grid->model() == view) {
        view->arrange(grid);
        return view;
    }
    view->setParent(grid);
    setGridModel(grid, view);
    view->arrange(grid);
    reachEndAtOnce(grid);
    // A data set resets its model when it closes and again while it opens: only the
    // reset that leaves it open has rows and columns to arrange.
    QObject::connect(view, &QAbstractItemModel::modelReset, grid, [view, grid] {
        if (shows(grid, view) && view->dataSet() && view->dataSet()->isActive()) view->arrange(grid);
    });
    // Rows the grid is told of: those of them in memory are measured (the rows it knew of
    // were measured before).
    QObject::connect(view, &QAbstractItemModel::rowsInserted, grid, [view, grid](const QModelIndex&, int first, int last) {
        if (shows(grid, view) && view->dataSet()) widenFor(grid, heldRowsBetween(view->dataSet(), first, last), false);
    });
    // Fonts and style sheets take effect when the grid is first shown.
    if (!grid->property("fitsOnShow").toBool()) {
        grid->setProperty("fitsOnShow", true);
        grid->installEventFilter(new FitOnShow(grid));
    }
    DataSet* data = view->dataSet();
    // Rows read while the grid paints widen the columns afterwards (the data set tells of
    // them from the event loop), if they are still held.
    QObject::connect(data, &DataSet::rowsRead, view,
                     [data, grid](int first, int last) { widenFor(grid, heldRowsBetween(data, first, last), false); });
    // A row written in place (a county worked from the entry panel) may need more room.
    QObject::connect(view, &QAbstractItemModel::dataChanged, grid, [grid, view](const QModelIndex& from, const QModelIndex& to) {
        if (shows(grid, view) && view->dataSet())
            widenFor(grid, heldRowsBetween(view->dataSet(), from.row(), to.row()), false);
    });
    QObject::connect(data, &DataSet::afterScroll, view, [data, grid] {
        if (data->recNo() >= 0) grid->selectRow(data->recNo());
    });
    return view;
}

GridColumns* showInGrid(QTableView* grid, DataSet* data, std::vector<GridColumn> columns) {
    return showInGrid(grid, new GridColumns(data, std::move(columns), grid));
}

void clearGrid(QTableView* grid) { setGridModel(grid, nullptr); }

}  // namespace core
