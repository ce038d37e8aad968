#pragma once
// A data set shown in a grid of the import windows: only the named fields, in the
// given order, with their titles, widths and alignment; read-only, whole rows
// selected. Two grids may show one data set with different titles.
#include <QTableView>
#include <vector>

namespace core {
class DataSet;
}

namespace adif {

struct GridColumn {
    const char* field;
    const char* title;
    int width = 0;  // 0: the grid's default
    bool centred = false;
};

void showInGrid(QTableView* grid, core::DataSet* data, std::vector<GridColumn> columns);

}  // namespace adif
