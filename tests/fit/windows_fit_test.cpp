// Every window of the program, in the states a user sees, fits its texts at its
// default size under its skin.
#include "fit/fit_check.h"
#include "fit/window_table.h"

#include "adif/import_window.h"
#include "skin/skinned_form.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QStatusTipEvent>
#include <QTableView>
#include <algorithm>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <stdexcept>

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

const fit::WindowState& stateNamed(const QString& name) {
    const auto& states = fit::windowStates();
    const auto found = std::find_if(states.begin(), states.end(), [&name](const fit::WindowState& s) { return s.name == name; });
    if (found == states.end()) throw std::runtime_error("no window state " + name.toStdString());
    return *found;
}

// The faults the check finds in a window's status bar, one a line.
std::string statusBarMisfits(QWidget* window) {
    return fit::misfits(window).filter(QStringLiteral("StatusBar1/")).join(QLatin1Char('\n')).toStdString();
}

// Status-bar panels hold every text they are given: the import window's counts from a
// small file to one of a hundred million lines, the logging window's long hints.
TEST(WindowsFit, StatusBarPanelsHoldEveryTextTheyShow) {
    fit::Program program;
    auto* import = qobject_cast<adif::TForm17*>(program.show(stateNamed(QStringLiteral("import-automatic"))).window);
    ASSERT_NE(import, nullptr);
    const adif::ImportProgress imports[] = {{7, 7, 1, 0}, {2010, 2010, 1614, 1614}, {99999, 99999, 88888, 88888},
                                            {1000000, 1000000, 999999, 999999}, {100000000, 100000000, 2000000, 2000000}};
    for (const adif::ImportProgress& p : imports) {
        import->showProgress(p);
        EXPECT_EQ(statusBarMisfits(import), "") << p.totalLines;
    }

    QWidget* logging = program.show(stateNamed(QStringLiteral("logging-start-panel"))).window;
    QStringList tips;
    for (const QAction* a : logging->findChildren<QAction*>())
        if (!a->statusTip().isEmpty()) tips << a->statusTip();
    for (const QWidget* w : logging->findChildren<QWidget*>())
        if (!w->statusTip().isEmpty()) tips << w->statusTip();
    ASSERT_FALSE(tips.isEmpty());
    for (const QString& tip : tips) {
        QStatusTipEvent shown(tip);
        QCoreApplication::sendEvent(logging, &shown);
        EXPECT_EQ(statusBarMisfits(logging), "") << tip.toStdString();
    }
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

// Where a caption's text is inked, from the left of the space it is centred in to the
// right of it: every pixel of the rendered caption that stands out of the gradient
// beneath it (taken from the bar's top row, above the text).
struct Ink {
    int space = 0, first = -1, last = -1;
};
Ink captionInk(skin::ToxForm& form) {
    const QImage caption = form.RenderCaption(true);
    const skin::CaptionMetrics& m = form.Metrics();
    const int left = (form.Layout().HasIcon() ? m.IconWidth() : -2) + 4;
    const int right = form.ButtonsLeft() - m.frameWidth - 1;
    Ink ink;
    ink.space = right - left + 1;
    for (int x = left; x <= right && x < caption.width(); ++x) {
        const QColor ground = caption.pixelColor(x, 0);
        for (int y = 1; y < caption.height(); ++y) {
            const QColor c = caption.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) + std::abs(c.blue() - ground.blue()) < 90)
                continue;
            if (ink.first < 0) ink.first = x - left;
            ink.last = x - left;
            break;
        }
    }
    return ink;
}

// The caption's text stands in the middle of the space beside the icon and the caption
// buttons, as it is drawn on the caption bar.
TEST(WindowsFit, CaptionTextsStandInTheMiddleOfTheirBars) {
    fit::Program program;
    const struct {
        const char* state;
        const char* title;
    } windows[] = {{"zip-search", "US Counties Online Search by ZIP"}, {"logging-entry-texas-county", "Claiming Counties"}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.state);
        QWidget* window = program.show(stateNamed(QString::fromLatin1(w.state))).window;
        ASSERT_EQ(window->windowTitle(), QString::fromLatin1(w.title));
        auto* form = window->findChild<skin::ToxForm*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->CaptionShortfall(), 0);
        const Ink ink = captionInk(*form);
        ASSERT_GE(ink.first, 0) << "no text drawn";
        EXPECT_GT(ink.last - ink.first, ink.space / 8) << "the whole title is drawn";
        const int before = ink.first, after = ink.space - 1 - ink.last;
        EXPECT_LE(std::abs(before - after), 4) << "free space left " << before << ", right " << after;
    }
}

}  // namespace
