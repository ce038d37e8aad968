#pragma once
// A grid over a windowed data set that learns its rows as it scrolls still reaches the
// last row at once when its end is asked for: End and Ctrl+End, and the scroll bar
// dragged or clicked to its end, count the rows first.
class QTableView;

namespace core {

// Done once per grid; it serves whatever data set the grid shows.
void reachEndAtOnce(QTableView* grid);

}  // namespace core
