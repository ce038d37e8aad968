// Every window of the program, in the states a user sees, fits its texts at its
// default size under its skin.
#include "fit/fit_check.h"
#include "fit/window_table.h"

#include <QLabel>
#include <QTableView>
#include <algorithm>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

TEST(WindowsFit, EveryWindowShowsAllItsText) {
    fit::Program program;
    for (const fit::WindowState& state : fit::windowStates()) {
        SCOPED_TRACE(state.name.toStdString());
        const fit::Shown shown = program.show(state);
        QStringList problems = fit::misfits(shown.window);
        if (shown.report) problems += fit::misfits(*shown.report);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    }
}

// The check itself, on the program's own grid: the county grid's DATE column narrowed
// back to the width it was designed with no longer holds its dates.
TEST(WindowsFit, FindsAGridColumnNarrowedBack) {
    fit::Program program;
    const auto& states = fit::windowStates();
    const auto texas = std::find_if(states.begin(), states.end(), [](const fit::WindowState& s) { return s.name == "logging-entry-texas-list"; });
    ASSERT_NE(texas, states.end());
    const fit::Shown shown = program.show(*texas);
    ASSERT_EQ(fit::misfits(shown.window), QStringList());

    QTableView* grid = nullptr;
    for (QTableView* g : shown.window->findChildren<QTableView*>(QStringLiteral("DBGrid1")))
        if (g->isVisible()) grid = g;
    ASSERT_NE(grid, nullptr);
    int date = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c) && grid->model()->headerData(c, Qt::Horizontal).toString() == "DATE") date = c;
    ASSERT_GE(date, 0);
    grid->setColumnWidth(date, 61);
    const QStringList found = fit::misfits(shown.window);
    ASSERT_EQ(found.size(), 1) << found.join('\n').toStdString();
    EXPECT_TRUE(found[0].contains("column \"DATE\"")) << found[0].toStdString();
}

// Overlapping siblings, a button and a status text too short for their captions, and a
// window too narrow for the title its window manager shows.
TEST(WindowsFit, FindsOverlapsShortCaptionsAndTitles) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Information"));
    window.resize(600, 300);
    auto* a = new QPushButton(QStringLiteral("Print Application Form"), &window);
    a->setGeometry(0, 160, 60, 30);
    auto* b = new QLabel(QStringLiteral("1582 rows examined / 1582"), &window);
    b->setGeometry(50, 170, 100, 20);
    window.show();
    const QString found = fit::misfits(&window).join('\n');
    EXPECT_TRUE(found.contains("Print Application Form")) << found.toStdString();
    EXPECT_TRUE(found.contains("1582 rows examined / 1582")) << found.toStdString();
    EXPECT_TRUE(found.contains("overlaps")) << found.toStdString();
    EXPECT_FALSE(found.contains("title")) << found.toStdString();

    window.resize(150, 300);
    EXPECT_TRUE(fit::misfits(&window).join('\n').contains("title \"Information")) << found.toStdString();
}

}  // namespace
