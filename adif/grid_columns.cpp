#include "adif/grid_columns.h"

#include "core/dataset.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QIdentityProxyModel>

namespace adif {

namespace {

// Titles and alignment of one grid's columns, over the data set itself.
class GridView : public QIdentityProxyModel {
public:
    GridView(core::DataSet* data, std::vector<GridColumn> columns, QObject* parent)
        : QIdentityProxyModel(parent), data_(data), columns_(std::move(columns)) {
        setSourceModel(data);
    }

    const GridColumn* column(int section) const {
        if (section < 0 || section >= data_->columnCount()) return nullptr;
        const QString field = data_->fieldNames().value(section);
        for (const GridColumn& c : columns_)
            if (field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0) return &c;
        return nullptr;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            if (const GridColumn* c = column(section)) return QString::fromLatin1(c->title);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const GridColumn* c = column(index.column());
        if (role == Qt::TextAlignmentRole && c && c->centred) return QVariant(Qt::AlignCenter);
        // The call stands out.
        if (c && qstricmp(c->field, "call") == 0) {
            if (role == Qt::FontRole) {
                QFont font(QStringLiteral("Times New Roman"), 9);
                font.setBold(true);
                return font;
            }
            if (role == Qt::BackgroundRole) return QColor(0xF9, 0xF0, 0xDF);
        }
        return QIdentityProxyModel::data(index, role);
    }

    // Hides the other fields and puts these in their order.
    void arrange(QTableView* grid) const {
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
    }

private:
    core::DataSet* data_;
    std::vector<GridColumn> columns_;
};

}  // namespace

void showInGrid(QTableView* grid, core::DataSet* data, std::vector<GridColumn> columns) {
    auto* view = new GridView(data, std::move(columns), grid);
    if (QAbstractItemModel* old = grid->model(); old && old->parent() == grid) old->deleteLater();
    grid->setModel(view);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->setStyleSheet(QStringLiteral("QTableView { background: #ECEEF0; } QHeaderView::section { background: #C9C8AB; }"));
    view->arrange(grid);
    QObject::connect(view, &QAbstractItemModel::modelReset, grid, [view, grid] { view->arrange(grid); });
}

}  // namespace adif
