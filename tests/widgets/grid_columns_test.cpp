// A grid bound to a data set keeps its arrangement when the data set is read again.
#include "countydb/data_module.h"
#include "widgets/grid_columns.h"
#include "support/fixture_db.h"
#include "support/temp_program_folder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
    int count = 0;
};

TEST(GridColumns, AReQueryLaysTheGridOutOnceWithItsColumnsInPlace) {
    testsupport::TempProgramFolder folder;
    {
        testsupport::FixtureDb f(folder.file("county.db"));
        f.info();
        for (const char* c : {"ALBANY", "ALLEGANY", "BRONX", "BROOME", "CAYUGA", "CHEMUNG", "ERIE", "ESSEX"})
            f.county("NY", c);
        f.county("NJ", "ATLANTIC");
        f.close();
    }
    core::TDm dm;
    dm.connectDatabase();
    dm.openDataSets();
    QTableView grid;
    grid.resize(300, 120);
    core::showInGrid(&grid, &dm.Qcty, {{"county", "COUNTY", 90}, {"sigla", "ST.", 30}});
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();

    for (const char* state : {"NY", "NJ", "NY"}) {
        PaintCounter paints(grid.viewport());
        dm.Qcty.close();
        dm.Qcty.setSql("SELECT * FROM County WHERE sigla = ? order by county", {state});
        dm.Qcty.open();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();

        const QHeaderView* header = grid.horizontalHeader();
        const int county = dm.Qcty.fieldIndex("county"), sigla = dm.Qcty.fieldIndex("sigla");
        EXPECT_EQ(header->visualIndex(county), 0);
        EXPECT_EQ(header->visualIndex(sigla), 1);
        EXPECT_TRUE(grid.isColumnHidden(dm.Qcty.fieldIndex("w")));
        EXPECT_EQ(header->length(), grid.columnWidth(county) + grid.columnWidth(sigla));
        // The scroll bars fit the arranged columns and rows, and one repaint shows them.
        EXPECT_EQ(grid.horizontalScrollBar()->maximum(), std::max(0, header->length() - grid.viewport()->width()));
        EXPECT_EQ(grid.verticalScrollBar()->maximum() > 0, dm.Qcty.recordCount() > 3) << state;
        EXPECT_EQ(paints.count, 1) << state;
    }
}

}  // namespace

namespace {

// A grid given one view after another keeps only what its current view needs: one
// selection model and the view itself; with no view, one selection model.
TEST(GridColumns, AGridGivenNewViewsKeepsNothingOfTheOldOnes) {
    testsupport::TempProgramFolder folder;
    {
        testsupport::FixtureDb f(folder.file("county.db"));
        f.info();
        f.county("NY", "ALBANY").county("NY", "BRONX");
        f.close();
    }
    core::TDm dm;
    dm.connectDatabase();
    dm.openDataSets();
    QTableView grid;
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const auto held = [&grid] {
        return QStringLiteral("%1 selection models, %2 views")
            .arg(grid.findChildren<QItemSelectionModel*>().size())
            .arg(grid.findChildren<core::GridColumns*>().size());
    };
    for (int i = 0; i < 20; ++i) {
        core::showInGrid(&grid, i % 2 ? &dm.cty : &dm.was, {{"COUNTY", "County"}});
        settle();
        EXPECT_EQ(held(), "1 selection models, 1 views") << i;
        EXPECT_EQ(grid.selectionModel()->model(), grid.model());
        if (i % 3 == 0) {
            core::clearGrid(&grid);
            settle();
            EXPECT_EQ(held(), "1 selection models, 0 views") << i;
        }
    }
    // The rows the data set reads are still told to the grid of the current view only.
    dm.cty.requery();
    EXPECT_EQ(grid.model()->rowCount(), dm.cty.recordCount());
}

}  // namespace
