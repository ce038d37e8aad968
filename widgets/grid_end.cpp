#include "widgets/grid_end.h"

#include "datasets/dataset.h"
#include "widgets/grid_columns.h"

#include <QAbstractProxyModel>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

namespace core {

namespace {

// Tells the grid of every row; true when there were rows it did not know of.
bool countAll(QTableView* grid) {
    DataSet* data = dataSetOf(grid->model());
    if (!data || !data->canFetchMore({})) return false;
    data->fetchAll();
    return true;
}

class EndKeys : public QObject {
public:
    explicit EndKeys(QTableView* grid) : QObject(grid), grid_(grid) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != grid_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_End || !grid_->model()) return false;
        countAll(grid_);
        // The last row, whole, as a grid of records has it.
        const int last = grid_->model()->rowCount() - 1;
        if (last < 0) return true;
        const QModelIndex at = grid_->model()->index(last, std::max(grid_->currentIndex().column(), 0));
        grid_->setCurrentIndex(at);
        grid_->scrollTo(at, QAbstractItemView::PositionAtBottom);
        return true;
    }

private:
    QTableView* grid_;
};

}  // namespace

void reachEndAtOnce(QTableView* grid) {
    if (grid->property("reachesEndAtOnce").toBool()) return;
    grid->setProperty("reachesEndAtOnce", true);
    grid->installEventFilter(new EndKeys(grid));
    QScrollBar* bar = grid->verticalScrollBar();
    // Dragged or clicked to its end (a turn of the wheel still learns the rows a block at
    // a time).
    QObject::connect(bar, &QScrollBar::actionTriggered, grid, [grid, bar](int action) {
        if (action != QAbstractSlider::SliderToMaximum && action != QAbstractSlider::SliderMove &&
            action != QAbstractSlider::SliderPageStepAdd)
            return;
        if (bar->sliderPosition() < bar->maximum()) return;
        // The slider takes its position when the action is done: the grid goes to its
        // new end afterwards.
        if (countAll(grid)) QTimer::singleShot(0, grid, [grid] { grid->scrollToBottom(); });
    });
}

}  // namespace core
