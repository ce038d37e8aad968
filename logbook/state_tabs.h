#pragma once
// The row of 51 state tabs (all states, then one per state) with a county grid on each
// page, all showing the shared county query.
#include "countydb/state_tab_code.h"

#include <QString>
#include <QWidget>
#include <vector>

namespace core {
class DataSet;
}  // namespace core
class QLabel;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace logbook {

struct StateTab {
    const char* name;     // "states", "AL", ... "INO", "ORE", ...
    const char* caption;  // "AllStates", "Alabama", ...
};
// The 51 tabs in their order.
const std::vector<StateTab>& stateTabs();
// The tab of a state code ("IN" gives "INO", "OR" gives "ORE"); empty when no tab has it.
QString tabNameOfState(const QString& sigla);
// The index of a tab by name, -1 when none.
int tabIndexOf(const QString& tabName);

// One county grid: the data-aware grid of a tab page.
class TFrame4 : public QWidget {
    Q_OBJECT
public:
    TFrame4(bool allStates, QWidget* parent = nullptr);
    QTableView* grid() const { return DBGrid1; }
    // Shows the data set's rows with this grid's column set; nullptr detaches the grid.
    void bind(core::DataSet* data);

signals:
    void cellClicked(int row);

private:
    QTableView* DBGrid1;
    core::DataSet* bound_ = nullptr;
    bool allStates_;
};

// The wrapping rows of button-style tabs.
class TabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);
    void addTab(const QString& name, const QString& caption);
    QToolButton* button(int index) const { return buttons_[index]; }
    int count() const { return static_cast<int>(buttons_.size()); }
    // Marks exactly the given tab as the highlighted one.
    void highlight(int index);
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

signals:
    void tabClicked(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int layoutButtons(int width, bool apply) const;
    std::vector<QToolButton*> buttons_;
};

// A frame of state tabs: the tab strip and one page per tab, each holding a county grid.
class TFrame5 : public QWidget {
    Q_OBJECT
public:
    explicit TFrame5(QWidget* parent = nullptr);

    int activeIndex() const { return active_; }
    QString activeTabName() const;
    QString activeCaption() const;
    // The active tab's state code; empty on the all-states tab.
    QString activeStateCode() const { return core::stateCodeOfTab(activeTabName()); }
    bool allStatesActive() const { return active_ == 0; }
    // Makes a tab the active one without running the change handler.
    void setActiveIndex(int index);
    // Highlights exactly the active tab.
    void highlightActive();
    // The grid frames show the shared county query; only the active page's grid is bound.
    void setModel(core::DataSet* data);
    TFrame4* page(int index) const { return pages_[index]; }
    TFrame4* activePage() const { return pages_[active_]; }
    TabStrip* tabs() const { return strip_; }

signals:
    // The user chose another tab (the frame's OnChange).
    void pageChanged();
    // A cell of a grid was clicked: on the all-states page or on a state page.
    void allStatesCellClicked(int row);
    void stateCellClicked(int row);

private:
    TabStrip* strip_;
    QStackedWidget* PAGEC1;
    std::vector<TFrame4*> pages_;
    core::DataSet* model_ = nullptr;
    int active_ = 0;
};

}  // namespace logbook
