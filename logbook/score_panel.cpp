// The logging window's scores panel: the stored scores of every state, or their update.
#include "connection/db_error.h"
#include "connection/db_words.h"
#include "desktop/platform.h"
#include "widgets/message_dialog.h"
#include "logbook/logging_window.h"
#include "logbook/score_update.h"
#include "ui_logging_window.h"

#include <QApplication>
#include "widgets/grid_columns.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <array>

namespace logbook {

using core::Dm;

namespace {

// These are the row-0 texts of both grids, one per column. The seven columns are the state, the
// four counts, and the two remaining county names.
const char* const kHeaders[] = {"STATE", "T", "W", "C", "R", "Last", "NextToLast"};
// These are the designed minimum widths of the seven columns, in kHeaders order. Together they
// make 328 px before frames.
const int kWidths[] = {78, 21, 21, 21, 21, 83, 83};

// The height of each of the 26 rows. fitScoreGrid sums these heights to get the grid's fixed
// height.
constexpr int kRowHeight = 16;

// The grid shows every row and column without scroll bars: each column as wide as its
// widest text (never narrower than designed), the grid as large as its cells.
void fitScoreGrid(QTableWidget* g) {
    // A column widens to core::contentsWidth when its text is wider than designed, and never
    // shrinks below kWidths. The fixed size is both frame widths plus all seven column widths, and
    // both frame widths plus all 26 row heights, so neither scroll bar is needed.
    for (int c = 0; c < 7; ++c) g->setColumnWidth(c, std::max(kWidths[c], core::contentsWidth(g, c)));
    int width = 2 * g->frameWidth(), height = 2 * g->frameWidth();
    for (int c = 0; c < 7; ++c) width += g->columnWidth(c);
    for (int r = 0; r < 26; ++r) height += g->rowHeight(r);
    g->setFixedSize(width, height);
}

QTableWidget* makeGrid(const char* name, QWidget* parent) {
    // The 26 rows are one header row plus 25 states. Each score grid holds half of the 50 states
    // shown.
    auto* g = new QTableWidget(26, 7, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setFocusPolicy(Qt::NoFocus);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setStyleSheet(QStringLiteral("QTableWidget { background: #F9FEFF; color: #000080; gridline-color: #CED3D9; }"));
    for (int c = 0; c < 7; ++c) g->setColumnWidth(c, kWidths[c]);
    g->verticalHeader()->setMinimumSectionSize(kRowHeight);
    for (int r = 0; r < 26; ++r) g->setRowHeight(r, kRowHeight);
    // The grid is fitted here before any items exist, so it starts at the designed widths.
    fitScoreGrid(g);
    // Every cell gets an item now, so fillScoreGrids can call item(r, c)->setText without null
    // checks. Row 0 and column 0 get the grey header background.
    for (int r = 0; r < 26; ++r)
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem;
            if (r == 0 || c == 0) item->setBackground(QColor(0xCE, 0xD3, 0xD9));
            g->setItem(r, c, item);
        }
    return g;
}

}  // namespace

// Builds the score panel once. The two grids sit side by side, four layout columns each. Row 1
// holds four caption and value label pairs across columns 0 to 7. The stretch on row 2 and column
// 8 keeps everything at the top left. The value labels are named "Total_" plus an INFO field so
// fillScoreGrids can find them.
void TForm3::setUpScorePanel() {
    // The grids and totals scroll when the window is too small for them.
    auto* scroll = new QScrollArea(ui->PanScore);
    scroll->setObjectName(QStringLiteral("ScoreScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("#ScoreScroll, #ScoreArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("ScoreArea"));
    scroll->setWidget(area);
    (new QVBoxLayout(ui->PanScore))->addWidget(scroll);
    ui->PanScore->layout()->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QGridLayout(area);
    auto* grid2 = makeGrid("StringGrid2", area);
    auto* grid3 = makeGrid("StringGrid3", area);
    layout->addWidget(grid2, 0, 0, 1, 4);
    layout->addWidget(grid3, 0, 4, 1, 4);
    const char* const captions[][2] = {{"T: total: ", "ctyT"}, {"W: worked :", "ctyW"}, {"C: confirmed:", "ctyC"}, {"R: restant:", "ctyR"}};
    for (int i = 0; i < 4; ++i) {
        auto* caption = new QLabel(QString::fromLatin1(captions[i][0]), area);
        auto* value = new QLabel(area);
        value->setObjectName(QStringLiteral("Total_") + QString::fromLatin1(captions[i][1]));
        value->setStyleSheet(QStringLiteral("QLabel { color: #0000FF; font-weight: bold; }"));
        layout->addWidget(caption, 1, 2 * i, Qt::AlignRight);
        layout->addWidget(value, 1, 2 * i + 1, Qt::AlignLeft);
    }
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(8, 1);
    // Lowers ImageScore so it stays behind the score area.
    ui->ImageScore->lower();
    // All four actions go to ViewUpdates1Click with the action as sender. ViewUpdates1 and
    // Speedupd show the stored scores; UpdateScore1 and speedman recount them.
    connect(ui->ViewUpdates1, &QAction::triggered, this, [this] { ViewUpdates1Click(ui->ViewUpdates1); });
    connect(ui->Speedupd, &QAction::triggered, this, [this] { ViewUpdates1Click(ui->Speedupd); });
    connect(ui->UpdateScore1, &QAction::triggered, this, [this] { ViewUpdates1Click(ui->UpdateScore1); });
    connect(ui->speedman, &QAction::triggered, this, [this] { ViewUpdates1Click(ui->speedman); });
}

// Writes the scores into the two grids; counted says whether they were just recounted
// ("COMPLETE" for a finished state) or are shown as stored (empty Last).
void TForm3::fillScoreGrids(bool counted) {
    // The grids are found by the object names makeGrid gave them, so setUpScorePanel must have run
    // first.
    const auto grids = std::array{findChild<QTableWidget*>(QStringLiteral("StringGrid2")), findChild<QTableWidget*>(QStringLiteral("StringGrid3"))};
    for (QTableWidget* g : grids)
        for (int c = 0; c < 7; ++c) g->item(0, c)->setText(QString::fromLatin1(kHeaders[c]));
    const std::vector<StateScore> states = storedScores(Dm->database());
    // At most 50 states are shown. The first 25 fill rows 1 to 25 of StringGrid2 and the next 25
    // fill StringGrid3; i = 30, for example, goes to StringGrid3 row 6.
    for (size_t i = 0; i < states.size() && i < 50; ++i) {
        const StateScore& s = states[i];
        QTableWidget* g = grids[i < 25 ? 0 : 1];
        const int row = static_cast<int>(i % 25) + 1;
        // With R = 0, Last reads "COMPLETE" only after a recount and is empty otherwise. Names
        // pass through displayName.
        const QString cells[] = {displayName(s.state), QString::number(s.T), QString::number(s.W), QString::number(s.C),
                                 QString::number(s.R), s.R == 0 ? (counted ? QStringLiteral("COMPLETE") : QString()) : displayName(s.last),
                                 displayName(s.nexttolast)};
        for (int c = 0; c < 7; ++c) g->item(row, c)->setText(cells[c]);
    }
    // Refitted after the texts change, because column widths follow the widest text.
    for (QTableWidget* g : grids) fitScoreGrid(g);
    // INFO is requeried so the total labels read the values updateScores just wrote, not cached
    // ones.
    Dm->info.requery();
    for (const char* f : {"ctyT", "ctyW", "ctyC", "ctyR"})
        findChild<QLabel*>(QStringLiteral("Total_") + QString::fromLatin1(f))->setText(Dm->info.text(QString::fromLatin1(f)));
}

bool TForm3::UpdateScore() {
    // The timer stops for the update. startClock restarts it on both the success and the error
    // path.
    Timer1->stop();
    ProgressBar1->setValue(0);
    setProgressVisible(true);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    bool ok = true;
    try {
        // The callback processes events without user input, so the progress bar repaints while
        // keyboard and mouse stay ignored until the recount ends.
        updateScores(Dm->database(), [this](int percent) {
            ProgressBar1->setValue(percent);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        Dm->was.requery();
        Dm->info.requery();
        fillScoreGrids(true);
    } catch (const core::DbError& e) {
        ok = false;
        // Swaps the busy cursor for an arrow while the error dialog is up. The
        // restoreOverrideCursor below then removes that arrow, so the override stack ends balanced
        // on both paths.
        QApplication::restoreOverrideCursor();
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        core::showMessageDialog(core::dbErrorInWords(e, QStringLiteral("the scores were not updated")), core::mtError, {core::mbOK}, core::mbOK, 0, this);
    }
    QApplication::restoreOverrideCursor();
    setProgressVisible(false);
    startClock();
    return ok;
}

// Both branches first disable the version update, the toolbar and the listed commands, clear the
// WAS filter and show the score panel.
void TForm3::ViewUpdates1Click(QObject* sender) {
    ui->Updateversion1->setEnabled(false);
    toolbarfalse();
    for (const char* name : {"Utility1", "Help1", "SpeedImport", "SpeedCities", "SpeedButton10"})
        setCommandEnabled(QString::fromLatin1(name), false);
    Dm->was.setFilter(QString());
    showPanel(ui->PanScore);
    // Viewing only reads the stored scores; nothing is recounted and Last stays empty for finished
    // states.
    if (sender == ui->ViewUpdates1 || sender == ui->Speedupd) {
        setWindowTitle(QStringLiteral("View Updates"));
        setHint(ui->endapp, QStringLiteral("Close this panel | Close View Updates"));
        try {
            fillScoreGrids(false);
        } catch (const core::DbError& e) {
            core::showMessageDialog(core::dbErrorInWords(e, QStringLiteral("the scores were not read")), core::mtError, {core::mbOK}, core::mbOK, 0, this);
        }
        return;
    }
    // Quit and endapp stay disabled while UpdateScore runs, so the window cannot be closed during
    // the recount.
    ui->Quit1->setEnabled(false);
    ui->endapp->setEnabled(false);
    setWindowTitle(QStringLiteral("Updating scores"));
    setHint(ui->endapp, QStringLiteral("Close this panel | Close Updating Scores"));
    UpdateScore();
    // Whatever happened, the panel can be left.
    ui->Quit1->setEnabled(true);
    ui->endapp->setEnabled(true);
}

}  // namespace logbook
