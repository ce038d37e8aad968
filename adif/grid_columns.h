#pragma once
// A data set shown in a grid of the import windows: only the named fields, in the
// given order, with their titles, widths and alignment, the call standing out;
// read-only, whole rows selected.
#include "widgets/grid_columns.h"

#include <QTableView>
#include <vector>

namespace adif {

using GridColumn = core::GridColumn;

void showInImportGrid(QTableView* grid, core::DataSet* data, std::vector<GridColumn> columns);

}  // namespace adif
