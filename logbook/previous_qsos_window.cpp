/*
 * Lists the log rows (Qlog in the shared data module Dm) for one county, lets the user jump to a
 * call by typing, and deletes the selected QSO. showPreviousQsos first reopens Qlog through
 * queryPreviousQsos. That query is built by previousQsoQuery from the typed county, the tab's
 * state code and Qcty's current row, and the dialog runs modally only when the query succeeds.
 * When shown, FormShow binds a grid model over Qlog whose selected row drives Qlog's record
 * number. Closing goes through done and FormClose, which unbind the grid and reopen Qlog on the
 * whole log ordered by county and call.
 */
#include "logbook/previous_qsos_window.h"

#include "logbook/qso_entry.h"

#include "countydb/data_module.h"
#include "widgets/message_dialog.h"
#include "widgets/grid_columns.h"
#include "connection/db_error.h"
#include "connection/db_words.h"
#include "widgets/logging_window_link.h"
#include "widgets/pictures.h"
#include "logbook/menu_commands.h"
#include "logbook/typing_filter.h"
#include "ui_previous_qsos_window.h"

#include <QItemSelectionModel>
#include <QShowEvent>
#include <QTableView>

namespace logbook {

namespace {

// Splits the delete question into two lines.
const QChar CR = QLatin1Char('\r');

// The log columns of the grid, in their order.
const std::vector<core::GridColumn> kLogColumns = {
    {"CALL", "CALL", 62},   {"DATA", "DATA", 70},   {"BAND", "Band", 33},     {"MODE", "Mode", 37},
    {"NAME", "NAME", 85},   {"CITY", "CITY", 88},   {"SIGLA", "State", 37},   {"COUNTY", "COUNTY", 87},
    {"INV", "QslS", 29},    {"RIC", "QslR", 29},
};

// A modal error box with only OK, owned by the given widget.
void showError(const QString& text, QWidget* owner) {
    core::showMessageDialog(text, core::mtError, {core::mbOK}, core::mbOK, 0, owner);
}

}  // namespace

// Example: typed "lake" on the all-states tab gives "%lake%" and "WHERE county LIKE ?" with one
// value. Nothing typed, no tab state and a current row FL/Lake gives the SIGLA-and-county clause
// with values ["FL", "Lake"].
PreviousQsoQuery previousQsoQuery(const QString& typedCounty, const QString& stateCode, const QString& currentSigla,
                                  const QString& currentCounty) {
    PreviousQsoQuery q;
    q.sql = QStringLiteral("SELECT * FROM log\n");
    // A typed name finds every county containing it; without one, the current county exactly,
    // in its own state (a county name may be shared by several states).
    const bool typed = !typedCounty.trimmed().isEmpty();
    // Whitespace-only text counts as not typed, but typed text goes into the pattern untrimmed.
    const QString county = typed ? QStringLiteral("%") + typedCounty + QStringLiteral("%") : currentCounty;
    const QString state = typed || !stateCode.isEmpty() ? stateCode : currentSigla;
    if (state.isEmpty()) {
        q.sql += QStringLiteral("WHERE county LIKE ?\n");
    } else {
        q.sql += QStringLiteral("WHERE SIGLA LIKE ? and county LIKE ?\n");
        // The state is appended before the county because its placeholder comes first in the SQL.
        q.values << state;
    }
    q.values << county;
    q.sql += QStringLiteral("order by county,call");
    return q;
}

TForm9::TForm9(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(std::make_unique<Ui::TForm9>()) {
    ui->setupUi(this);
    setFixedSize(740, 396);
    ui->Image1->setPixmap(core::panelPicture(QSize(740, 396), QColor(0x8f, 0xa8, 0xb8)));
    ui->Image1->lower();
    new TypingFilter(ui->Edit1, TypingFilter::AnyText, true);
    connect(ui->Edit1, &QLineEdit::textChanged, this, &TForm9::Edit1Change);
    connect(ui->SpeedButton1, &QPushButton::clicked, this, &TForm9::SpeedButton1Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm9::Button1Click);
}

// Drops the grid's model over Qlog and its connections before the window's widgets go.
TForm9::~TForm9() { unbindGrid(); }

// Static, and false both when there is no data module and when the database fails. Qcty's row is
// used only when Qcty is open and not empty.
bool TForm9::queryPreviousQsos(const QString& typedCounty, const QString& stateCode, QWidget* errorOwner) {
    if (!core::Dm) return false;
    core::DataSet& qcty = core::Dm->Qcty;
    core::DataSet& l = core::Dm->Qlog;
    try {
        const bool current = qcty.isActive() && !qcty.isEmpty();
        const PreviousQsoQuery q = previousQsoQuery(typedCounty, stateCode, current ? qcty.text(QStringLiteral("sigla")) : QString(),
                                                    current ? qcty.text(QStringLiteral("county")) : QString());
        l.close();
        l.setSql(q.sql, q.values);
        // Opening stands on the first row; the grid counts the list when it is bound (from
        // the log's counts per state and county: a text such as "ST" is tested once per
        // county, not once per QSO), so that its scroll bar covers the whole list at once.
        l.open();
    } catch (const core::DbError& e) {
        showError(core::dbErrorInWords(e, QStringLiteral("the previous QSOs were not read")), errorOwner);
        return false;
    }
    return true;
}

void TForm9::queryWholeLog(QWidget* errorOwner) {
    if (!core::Dm) return;
    core::DataSet& l = core::Dm->Qlog;
    try {
        l.close();
        l.setSql(QStringLiteral("SELECT * FROM log\norder by county,call"));
        l.open();
    } catch (const core::DbError& e) {
        showError(core::dbErrorInWords(e, QStringLiteral("the log was not read")), errorOwner);
    }
}

void TForm9::showPreviousQsos(const QString& typedCounty, const QString& stateCode) {
    core::LoggingWindowLink* logging = core::loggingWindowLink();
    // Errors are owned by the logging window when a link to it exists, otherwise by this dialog's
    // parent.
    if (queryPreviousQsos(typedCounty, stateCode, logging ? logging->loggingWindow() : parentWidget())) exec();
}

void TForm9::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example restoring after a minimise, so
    // only a show() or exec() runs the setup again.
    if (!event->spontaneous()) FormShow();
}

void TForm9::FormShow() {
    if (!core::Dm) return;
    centreOverLoggingWindow(this);
    bindGrid();
    ui->Edit1->clear();
    enableCommands();
    // Edit1 is disabled on an empty list, and giving it focus then is skipped.
    if (ui->Edit1->isEnabled()) ui->Edit1->setFocus();
    core::DataSet& qcty = core::Dm->Qcty;
    const QString county = qcty.isActive() ? qcty.text(QStringLiteral("county")) : QString();
    const QString state = qcty.isActive() ? qcty.text(QStringLiteral("state")) : QString();
    // An inactive Qcty leaves both parts of the title empty.
    setWindowTitle(QStringLiteral("Previous QSOs with ") + county + QStringLiteral(" County ***  ") + state);
}

void TForm9::bindGrid() {
    core::DataSet* l = &core::Dm->Qlog;
    QTableView* grid = ui->Frame41->grid();
    // Showing again with the same model over Qlog keeps it, so models and row connections do not
    // stack up.
    if (auto* view = qobject_cast<core::GridColumns*>(grid->model()); view && view->dataSet() == l) return;
    auto* view = new core::GridColumns(l, kLogColumns, grid);
    core::showInGrid(grid, view);
    // The row the user picks in the grid is the current log row, the one Delete QSO removes.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, l](const QModelIndex& current) {
        try {
            // The row is moved only in browse state and only when it differs, so an edit in
            // progress is not disturbed.
            if (current.isValid() && l->state() == core::DataSet::State::Browse && current.row() != l->recNo())
                l->setRecNo(current.row());
        } catch (const core::DbError& e) {
            showError(core::dbErrorInWords(e, QStringLiteral("the QSO was not read")), this);
        }
    });
}

void TForm9::unbindGrid() {
    QTableView* grid = ui->Frame41->grid();
    // Disconnects the model's signals to this window before the model is cleared away.
    if (QAbstractItemModel* model = grid->model()) disconnect(model, nullptr, this, nullptr);
    // The grid's view of Qlog goes with it: nothing follows Qlog while the window is closed.
    core::clearGrid(grid);
}

void TForm9::enableCommands() {
    // Search and Delete QSO are enabled only when Qlog is open and has rows.
    const bool any = core::Dm && core::Dm->Qlog.isActive() && !core::Dm->Qlog.isEmpty();
    ui->SpeedButton1->setEnabled(any);
    ui->Edit1->setEnabled(any);
}

void TForm9::Edit1Change() {
    // searching_ stops the textChanged that clear() emits from re-entering this slot.
    if (searching_ || !core::Dm) return;
    core::DataSet& l = core::Dm->Qlog;
    if (!l.isActive() || l.state() != core::DataSet::State::Browse) return;
    const QString text = ui->Edit1->text();
    try {
        if (!text.trimmed().isEmpty()) {
            // Finds a partial, case-insensitive match on call. A failed search leaves the current
            // row where it was.
            l.locate(QStringLiteral("call"), {text}, core::DataSet::PartialKey | core::DataSet::CaseInsensitive);
        } else {
            // Whitespace-only text is cleared and the list returns to its first row.
            searching_ = true;
            ui->Edit1->clear();
            searching_ = false;
            l.first();
        }
    } catch (const core::DbError& e) {
        showError(core::dbErrorInWords(e, QStringLiteral("the call was not searched for")), this);
    }
}

void TForm9::SpeedButton1Click() {
    if (!core::Dm) return;
    core::DataSet& l = core::Dm->Qlog;
    if (l.isActive() && !l.isEmpty() && l.state() == core::DataSet::State::Browse) {
        const QString question = QStringLiteral("You are going to delete the QSO with ") + l.text(QStringLiteral("call")) +
                                 CR + QStringLiteral("Are you sure?");
        // The answer defaults to No, so the QSO is removed only on an explicit Yes.
        if (core::showMessageDialog(question, core::mtWarning, {core::mbYes, core::mbNo}, core::mbNo, 0, this) ==
            core::mrYes) {
            try {
                // Exactly the current row goes, by its rowid; the county's own row keeps its QSO.
                l.remove();
            } catch (const core::DbError& e) {
                showError(core::dbErrorInWords(e, QStringLiteral("the QSO was not deleted")), this);
            }
        }
    }
    // Runs even after a failed or refused delete, and disables the commands once the last row is
    // gone.
    enableCommands();
}

void TForm9::Button1Click() { close(); }

void TForm9::done(int result) {
    // Closing, Escape and exec's end all arrive here. The visibility test keeps FormClose from
    // running twice.
    if (isVisible()) FormClose();
    QDialog::done(result);
}

void TForm9::FormClose() {
    restoreUpdateVersion();
    // The grid is unbound before Qlog is reopened, so the grid does not follow the whole-log
    // query.
    unbindGrid();
    queryWholeLog(this);
}

}  // namespace logbook
