// The logging window's entry panel: choosing the county, entering the call and saving
// the QSO.
#include "countydb/calls_file.h"
#include "countydb/data_module.h"
#include "widgets/message_dialog.h"
#include "countydb/date_time_format.h"
#include "connection/db_error.h"
#include "connection/db_words.h"
#include "widgets/grid_columns.h"
#include "desktop/platform.h"
#include "logbook/log_writes.h"
#include "logbook/logging_window.h"
#include "logbook/qso_entry.h"
#include "logbook/state_tabs.h"
#include "logbook/typing_filter.h"
#include "resources/resources.h"
#include "ui_logging_window.h"

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace logbook {

using core::Dm;

// Exact text of the all-counties query; framePageChange skips the re-read when the all-states tab
// is active and Qcty already holds this text, which is what that method builds itself ("SELECT *
// FROM County\n" plus "order by state,county\n").
const QString TForm3::kAllCountiesSql = QStringLiteral("SELECT * FROM County\norder by state,county\n");

namespace {

// Reads a column of the current row as text, taking the column name as Latin-1.
QString field(const core::DataSet& d, const char* name) { return d.text(QString::fromLatin1(name)); }

// Columns of the grid that lists a known call's earlier QSOs: source column, header, width.
const std::vector<core::GridColumn> kPreviousQsoColumns = {
    {"DATA", "DATE", 62}, {"NAME", "NAME", 50}, {"SIGLA", "ST.", 24}, {"INV", "S.", 18}, {"RIC", "R.", 18}, {"COUNTY", "COUNTY", 80},
};

}  // namespace

// Every county read goes through here: the old filter is dropped, the SQL is bound to its values
// and the query reopens; moving to the last row and back leaves the cursor on the first row before
// callers read recordCount or fields.
void TForm3::requeryQcty(const QString& sql, const QVariantList& values) {
    core::DataSet& q = Dm->Qcty;
    q.close();
    q.setFilter(QString());
    q.setSql(sql, values);
    q.open();
    q.last();
    q.first();
}

// Builds the entry panel once: Frame51 fills its host with no margins, its page and grid-click
// signals drive the county list, and the error text, status label and Alaska button stay hidden
// until a county or tab needs them.
void TForm3::setUpEntryPanel() {
    Frame51 = new TFrame5(ui->Frame51Host);
    Frame51->setObjectName(QStringLiteral("Frame51"));
    auto* layout = new QVBoxLayout(ui->Frame51Host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Frame51);
    connect(Frame51, &TFrame5::pageChanged, this, &TForm3::Frame51PAGEC1Change);
    connect(Frame51, &TFrame5::allStatesCellClicked, this, &TForm3::Frame451DBGrid1CellClick);
    connect(Frame51, &TFrame5::stateCellClicked, this, &TForm3::Frame41DBGrid1CellClick);

    ui->error->hide();
    ui->Label2->hide();
    ui->SpeedButton7->hide();
    ui->DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont small = ui->DBGrid1->font();
    // The previous-QSO grid uses a font at 0.8 of its normal point size.
    small.setPointSizeF(small.pointSizeF() * 0.8);
    ui->DBGrid1->setFont(small);

    // Only the county field's filter is kept, because EdictyChange asks it whether Backspace is
    // held before completing a name.
    edictyFilter_ = new TypingFilter(ui->Edicty, TypingFilter::AnyText, true, 16);
    new TypingFilter(ui->Edicall, TypingFilter::CallChars, true, 12);
    new TypingFilter(ui->Ediname, TypingFilter::AnyText, true, 12);
    new TypingFilter(ui->edicity, TypingFilter::AnyText, true, 20);
    new TypingFilter(ui->ComboM1, TypingFilter::AnyText, true);
    new TypingFilter(ui->eddata, TypingFilter::AnyText, false);
    new TypingFilter(ui->EDutc, TypingFilter::AnyText, false);
    new TypingFilter(ui->ComboB1, TypingFilter::Digits, false);
    new TypingFilter(ui->Edirsts, TypingFilter::ReportDigits, true, 3);
    auto* received = new TypingFilter(ui->edirstr, TypingFilter::ReportDigits, true, 3);
    // Enter in the received report ends the QSO's typing; focus returns only when the county field
    // can take it.
    received->setEnterAction([this] {
        // Back to the county field, ready for the next QSO.
        if (ui->Edicty->isVisible() && ui->Edicty->isEnabled()) ui->Edicty->setFocus();
    });

    // The menu action and the toolbar button both open the claim panel in its fresh state.
    connect(ui->Claimcounty1, &QAction::triggered, this, &TForm3::Claimcounty1Click);
    connect(ui->Speednew, &QAction::triggered, this, &TForm3::Claimcounty1Click);
    connect(ui->Edicty, &QLineEdit::textEdited, this, &TForm3::EdictyChange);
    connect(ui->Edicall, &QLineEdit::textEdited, this, &TForm3::EdicallChange);
    ui->Edicall->installEventFilter(this);
    ui->EDutc->installEventFilter(this);
    connect(ui->ComboM1, &QComboBox::activated, this, &TForm3::ComboM1Change);
    connect(ui->Speedsave, &QPushButton::clicked, this, &TForm3::SpeedsaveClick);
    connect(ui->ButtReset, &QPushButton::clicked, this, &TForm3::ButtResetClick);
    connect(ui->CheckConf, &QCheckBox::clicked, this, &TForm3::CheckConfClick);
    connect(ui->checkEqsl, &QCheckBox::clicked, this, &TForm3::checkEqslClick);
    connect(ui->CheckLOTW, &QCheckBox::clicked, this, &TForm3::CheckLOTWClick);
    // Both map buttons share one handler, which tells them apart by the widget passed in.
    connect(ui->SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(ui->SpeedButton2); });
    connect(ui->SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton2Click(ui->SpeedButton1); });
    connect(ui->SpeedButton7, &QToolButton::clicked, this, [this] {
        if (hooks.showAlaskaList) hooks.showAlaskaList();
    });
}

void TForm3::warn(const QString& text) {
    core::showMessageDialog(text, core::mtWarning, {core::mbOK}, core::mbOK, 0, this);
}

// The same refusal met twice before control returns to the event loop is shown once; the
// zero-delay timer clears the remembered text after the current event has been handled, so the
// next action can show it again.
void TForm3::warnOnce(const QString& text) {
    if (text == toldThisTurn_) return;
    toldThisTurn_ = text;
    warn(text);
    // Forgotten once the action that met the refusal has ended.
    QTimer::singleShot(0, this, [this] { toldThisTurn_.clear(); });
}

// Called when a write fails; countyPosted tells whether Qcty's row was already posted inside the
// transaction that was rolled back.
void TForm3::writeRefused(const core::DbError& error, const QString& notDone, bool countyPosted) {
    core::DataSet& q = Dm->Qcty;
    try {
        // An edit left open by the failed write is cancelled first, so Qcty is back in browse
        // state before any re-read.
        if (q.isActive() && q.state() != core::DataSet::State::Browse) q.cancel();
        // Reading again waits for a database held elsewhere: only when memory is wrong.
        if (countyPosted || !error.busy()) q.requery();
    } catch (const core::DbError&) {
        // The query keeps its rows; the error below says what happened.
    }
    // notDone is the phrase dbErrorInWords puts into the message, such as "the QSO was not saved".
    warnOnce(core::dbErrorInWords(error, notDone));
}

// The paper, eQSL, LoTW and fixed boxes are all unchecked together.
void TForm3::uncheckConfirmBoxes() {
    for (QCheckBox* b : {ui->CheckConf, ui->checkEqsl, ui->CheckLOTW, ui->CheckFix1}) b->setChecked(false);
}

void TForm3::clearEntryFields() {
    // Emptied rather than cleared: a cleared field keeps every key typed since the last
    // text set, to undo, and the fields are typed into for every QSO of the session.
    for (QLineEdit* e : {ui->Edicty, ui->Edicall, ui->Ediname, ui->edicity}) e->setText(QString());
    // Dropping the snapshot keeps a later call change from restoring fields from an earlier QSO.
    callFill_.reset();
}

// Puts back the fields as they were before a known call filled them, then forgets the snapshot;
// the copy is taken first because reset destroys the stored value.
void TForm3::restoreBeforeFill() {
    if (!callFill_) return;
    const CallFill before = *callFill_;
    callFill_.reset();
    ui->eddata->setText(before.date);
    ui->EDutc->setText(before.utc);
    ui->Ediname->setText(before.name);
    ui->edicity->setText(before.city);
    ui->ComboM1->setCurrentIndex(before.mode);
    ui->ComboB1->setCurrentIndex(before.band);
    ui->Edirsts->setText(before.rsts);
    ui->edirstr->setText(before.rstr);
}

// The county's "w" column is turned into words by countyStatusText and shown under the county.
void TForm3::setStatusLabel(const QString& w) {
    ui->Label2->setText(countyStatusText(w));
    ui->Label2->show();
}

// Without the map resource a plain light 200x142 image stands in, so pointToState always has a
// picture to draw on; the label takes the image's size.
void TForm3::showusa() {
    QImage map = resources::usaMap();
    if (map.isNull()) {
        map = QImage(200, 142, QImage::Format_RGB32);
        map.fill(QColor(0xE0, 0xE8, 0xF0));
    }
    ui->Image1->setFixedSize(map.size());
    ui->Image1->setPixmap(QPixmap::fromImage(map));
}

// Draws the state's dot with a line from the middle of the map's lower edge, and its name.
void TForm3::pointToState(const QString& caption, const QVariant& xValue, const QVariant& yValue) {
    // A fresh map is loaded first, so the previous state's dot, line and caption disappear.
    showusa();
    QPixmap pm = ui->Image1->pixmap();
    QPainter p(&pm);
    const int x = xValue.toInt(), y = yValue.toInt();
    p.setPen(Qt::red);
    // (100, 142) is the middle of the lower edge of a 200x142 map.
    p.drawLine(100, 142, x, y);
    p.setBrush(Qt::red);
    // The dot is 5x5 with its top-left corner at the state's x1, y1.
    p.drawEllipse(QRect(x, y, 5, 5));
    const QString text = QStringLiteral("  ") + caption + QStringLiteral("  ");
    const QFontMetrics fm(p.font());
    // The caption box starts at (90, 114) and is as wide as the caption with its two spaces on
    // each side; yellow is filled first and blue text drawn over it.
    const QRect box(90, 114, fm.horizontalAdvance(text), fm.height());
    p.fillRect(box, Qt::yellow);
    p.setPen(Qt::blue);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    p.end();
    ui->Image1->setPixmap(pm);
}

// Shows the active state's name and its worked and confirmed counts beside the totals for all
// counties; with W 3, C 1 and T 10 in the was row the label starts "Worked: 3/10      Confirmed:
// 1/10".
void TForm3::mostrastato() {
    ui->DBText3->show();
    core::DataSet& was = Dm->was;
    was.locate(QStringLiteral("sigla"), {Frame51->activeStateCode()});
    core::DataSet& info = Dm->info;
    // The first row of info holds the all-county totals read below.
    info.first();
    ui->DBText3->setText(field(was, "state"));
    ui->Statelabel->setText(QStringLiteral("Worked: ") + field(was, "W") + '/' + field(was, "T") + QStringLiteral("      Confirmed: ") +
                            field(was, "C") + '/' + field(was, "T") + QStringLiteral("      TOTAL  Worked: ") + field(info, "ctyW") +
                            '/' + field(info, "ctyT") + QStringLiteral("      Confirmed: ") + field(info, "ctyC") + '/' +
                            field(info, "ctyT"));
    // No point is drawn when was has no rows or its x1 is null.
    const QVariant x = was.isEmpty() ? QVariant() : was.value(QStringLiteral("x1"));
    if (!x.isNull() && x.isValid()) pointToState(Frame51->activeCaption(), x, was.value(QStringLiteral("y1")));
}

// Opens the claim panel in a fresh state: other tools off, every entry field empty, mode index 0,
// band index 4, both reports "59", today's date, and the Alabama tab with its counties loaded.
void TForm3::Claimcounty1Click() {
    if (hooks.hideZipWindow) hooks.hideZipWindow();
    ui->Updateversion1->setEnabled(false);
    toolbarfalse();
    ui->Speedqso->setEnabled(true);
    ui->PreviousQSO1->setEnabled(true);
    setCommandEnabled(QStringLiteral("Help1"), false);
    ui->error->hide();
    ui->Edicty->clear();
    ui->Edicall->clear();
    callFill_.reset();
    ui->Ediname->clear();
    uncheckConfirmBoxes();
    ui->ComboM1->setCurrentIndex(0);
    ui->ComboB1->setCurrentIndex(4);
    ui->edirstr->setText(QStringLiteral("59"));
    ui->Edirsts->setText(QStringLiteral("59"));
    ui->edicity->clear();
    setWindowTitle(QStringLiteral("Claiming Counties"));
    setHint(ui->endapp, QStringLiteral("Close this panel | Close Claim Counties"));
    ui->Label2->hide();
    showPanel(ui->PanClaim);
    ui->Panel3->hide();
    ui->Panel2->show();
    ui->SpeedImport->setEnabled(false);
    ui->ImportADIF1->setEnabled(false);
    ui->SpeedButton1->setEnabled(false);
    ui->SpeedButton2->show();
    ui->SpeedButton2->setText(QStringLiteral("Map of AL"));
    Frame51->setActiveIndex(tabIndexOf(QStringLiteral("AL")));
    // The frame's grids show Qcty, which every county query here reopens.
    Frame51->setModel(&Dm->Qcty);
    mostrastato();
    Frame51->highlightActive();
    // Reads the Alabama counties; this also empties the entry fields once the read succeeds.
    framePageChange(Frame51);
    ui->eddata->setDate(core::clock().localNow().date());
    ui->EDutc->clear();
    ui->Edicty->setFocus();
}

// Reloads Qcty for the frame's tab: every county on the all-states tab, or those whose SIGLA
// matches the active state code, bound without wildcards, on a state tab.
void TForm3::framePageChange(TFrame5* frame) {
    core::DataSet& q = Dm->Qcty;
    q.setFilter(QString());
    // An all-states view already open with the same query is not read again.
    if (frame->allStatesActive() && q.sql() == kAllCountiesSql && q.isActive()) return;
    QString sql = QStringLiteral("SELECT * FROM County\n");
    QVariantList values;
    QString label = QStringLiteral("All Counties: ");
    if (!frame->allStatesActive()) {
        sql += QStringLiteral("WHERE SIGLA LIKE ?\n");
        values << frame->activeStateCode();
        label = QStringLiteral("Counties in ") + frame->activeCaption() + QStringLiteral(": ");
    }
    sql += QStringLiteral("order by state,county\n");
    try {
        requeryQcty(sql, values);
    } catch (const core::DbError& e) {
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the counties were not read")));
        // On a failed read the entry fields keep their text.
        return;
    }
    clearEntryFields();
    // The count label reads "All Counties: 3143" or "Counties in <caption>: 67"; nothing is
    // written when no label of that name exists.
    if (auto* lab = findChild<QLabel*>(QStringLiteral("labTIPOcty"))) lab->setText(label + QString::number(q.recordCount()));
}

// A tab change: the state map closes, the county list is reloaded, and the all-states tab shows
// only totals and the whole map while a state tab shows its own counts, point and map button.
void TForm3::Frame51PAGEC1Change() {
    if (hooks.hideStateMap) hooks.hideStateMap();
    framePageChange(Frame51);
    Frame51->highlightActive();
    ui->SpeedButton7->hide();
    if (hooks.closeAlaskaList) hooks.closeAlaskaList();
    if (Frame51->allStatesActive()) {
        ui->DBText3->hide();
        Dm->info.first();
        ui->Statelabel->setText(QStringLiteral("TOTAL  Worked: ") + field(Dm->info, "ctyW") + '/' + field(Dm->info, "ctyT") +
                                QStringLiteral("      Confirmed: ") + field(Dm->info, "ctyC") + '/' + field(Dm->info, "ctyT"));
        ui->SpeedButton2->setText(QString());
        ui->SpeedButton2->hide();
        showusa();
    } else {
        mostrastato();
        ui->SpeedButton2->show();
        ui->SpeedButton2->setText(QStringLiteral("Map of ") + Frame51->activeStateCode());
        // The Alaska list button appears only on the AK tab.
        if (Frame51->activeIndex() == tabIndexOf(QStringLiteral("AK"))) ui->SpeedButton7->show();
    }
    ui->SpeedButton1->setEnabled(false);
    ui->Label2->hide();
    ui->Edicty->setFocus();
}

// On a state tab SpeedButton1 sets MapMode to "wor" and disables itself, while SpeedButton2 sets
// "map" and enables SpeedButton1; on the all-states tab MapMode stays as it was.
void TForm3::SpeedButton2Click(QObject* sender) {
    if (!Frame51->allStatesActive()) {
        if (sender == ui->SpeedButton1) {
            ui->SpeedButton1->setEnabled(false);
            MapMode = QStringLiteral("wor");
        } else {
            ui->SpeedButton1->setEnabled(true);
            MapMode = QStringLiteral("map");
        }
    }
    if (hooks.hideStateMap) hooks.hideStateMap();
    // The state map is closed and then opened again, in that order.
    if (hooks.showStateMap) hooks.showStateMap();
}

// Runs on every edit of the county field and narrows Qcty to counties containing the typed text,
// within the active state on a state tab; an empty field lists the whole tab.
void TForm3::EdictyChange() {
    ui->error->hide();
    const QString typed = ui->Edicty->text();
    QString sql = QStringLiteral("SELECT * FROM County\n");
    QVariantList values;
    const bool all = Frame51->allStatesActive();
    if (!typed.trimmed().isEmpty()) {
        if (all) {
            sql += QStringLiteral("WHERE county LIKE ?\n");
        } else {
            sql += QStringLiteral("WHERE SIGLA LIKE ? and county LIKE ?\n");
            values << Frame51->activeStateCode();
        }
        // The typed text is wrapped in % on both sides, so typing "ada" binds "%ada%" and matches
        // any county with "ada" anywhere in its name.
        values << QStringLiteral("%") + typed + QStringLiteral("%");
    } else if (!all) {
        sql += QStringLiteral("WHERE SIGLA LIKE ?\n");
        values << Frame51->activeStateCode();
    }
    sql += QStringLiteral("order by state, county\n");
    try {
        requeryQcty(sql, values);
    } catch (const core::DbError& e) {
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the counties were not read")));
        return;
    }
    core::DataSet& q = Dm->Qcty;
    if (q.recordCount() == 0) {
        // No match beeps, except for a single "." typed, and shows the error text.
        if (typed != QLatin1String(".")) core::beep();
        ui->error->show();
    } else if (q.recordCount() == 1) {
        // With exactly one match the full county name is written into the field, unless Backspace
        // is held, since completing would put back what the user is deleting.
        if (edictyFilter_->backspaceDown()) return;  // the user is deleting: no completion
        ui->Edicty->setText(field(q, "county"));
        // end(false) puts the cursor after the completed name with nothing selected.
        ui->Edicty->end(false);
        setStatusLabel(field(q, "w"));
    } else {
        // Several matches mean no county is chosen yet, so the call, city, name and fill snapshot
        // are dropped.
        ui->Panel2->show();
        ui->Panel3->hide();
        ui->Edicall->clear();
        callFill_.reset();
        ui->edicity->clear();
        ui->Ediname->clear();
        ui->Label2->hide();
        q.first();
    }
}

// A click in the all-states grid moves Qcty to that row; in the modify panel it loads only rows
// that already hold a call.
void TForm3::Frame451DBGrid1CellClick(int row) {
    Dm->Qcty.setRecNo(row);
    if (ui->PanelPRINT->isVisible()) return;
    if (ui->PanelMOD->isVisible()) {
        if (!field(Dm->Qcty, "call").isEmpty()) loadModifyFromGrid(true);
        return;
    }
    // sceglicontea acts only when the county field is empty, so it is cleared first.
    ui->Edicty->clear();
    sceglicontea();
}

void TForm3::Frame41DBGrid1CellClick(int row) {
    Dm->Qcty.setRecNo(row);
    if (ui->PanelPRINT->isVisible()) return;
    // While the state map shows, a click labels the map instead of choosing the county.
    if (hooks.stateMapShowing && hooks.stateMapShowing()) {
        if (hooks.labelStateMap) hooks.labelStateMap(row);
        return;
    }
    if (ui->PanelMOD->isVisible()) {
        loadModifyFromGrid(false);
        return;
    }
    ui->Edicty->clear();
    sceglicontea();
}

// Chooses the county on Qcty's current row: the query narrows to that state and county, the tab
// switches to its state and the name, status and map follow.
void TForm3::sceglicontea() {
    core::DataSet& q = Dm->Qcty;
    if (q.isEmpty()) return;
    if (ui->Edicty->text().trimmed().isEmpty()) {
        const QString county = field(q, "county");
        const QString state = field(q, "state");
        try {
            // After this read every field below comes from the first row of the narrowed query.
            requeryQcty(QStringLiteral("SELECT * FROM county\nWHERE state LIKE ? and county LIKE ?\n"), {state, county});
        } catch (const core::DbError& e) {
            warnOnce(core::dbErrorInWords(e, QStringLiteral("the counties were not read")));
            return;
        }
        const int tab = tabIndexOf(tabNameOfState(field(q, "sigla")));
        // A state with no tab leaves the active tab unchanged.
        if (tab >= 0) Frame51->setActiveIndex(tab);
        Frame51->highlightActive();
        ui->Edicty->setText(field(q, "county"));
        setStatusLabel(field(q, "w"));
        mostrastato();
        // Focus moves to the modify panel's county field when that panel shows, otherwise to the
        // call.
        if (ui->PanelMOD->isVisible()) ui->Edicty1->setFocus();
        else ui->Edicall->setFocus();
    }
}

// Qlog reopens on the whole log ordered by county and call.
void TForm3::EdicallEnter() {
    core::DataSet& l = Dm->Qlog;
    core::clearGrid(ui->DBGrid1);  // no grid lists the whole log
    l.close();
    l.setSql(QStringLiteral("SELECT * from log order by county, call"));
    l.open();
}

// Runs on every edit of the call; a call already in the log fills the fields from its latest QSO
// and shows its earlier QSOs, any other call empties the name and city and shows the county panel.
void TForm3::EdicallChange() {
    if (ui->Edicty->text().trimmed().isEmpty()) {
        core::beep();
        warn(QStringLiteral("You need to enter first the county !"));
        ui->Edicty->setFocus();
        ui->Edicall->clear();
        callFill_.reset();
        return;
    }
    Dm->Qcty.setFilter(QString());
    const QString call = ui->Edicall->text();
    // When the call differs from the one that filled the fields (for example "K1AB" filled them
    // and "K1ABC" is now typed), the fields go back to what they were before the fill.
    if (callFill_ && callFill_->call != call) restoreBeforeFill();
    core::DataSet& l = Dm->Qlog;
    try {
        // Only the typed call's own QSOs are read (an indexed lookup); the call is known
        // when one of them has exactly the typed text.
        bool known = false;
        if (!call.isEmpty()) {
            l.close();
            l.setSql(QStringLiteral("SELECT * FROM log\nWHERE call = ?\norder by data\n"), {call});
            l.open();
            // known is set only when one row holds exactly the typed text.
            known = l.locate(QStringLiteral("call"), {call});
        }
        if (known) {
            l.last();
            l.first();
            ui->Panel3->show();
            ui->Panel2->hide();
            core::showInGrid(ui->DBGrid1, &l, kPreviousQsoColumns);
            // The call's latest QSO by its real date and time fills the fields.
            int best = -1;
            QDateTime bestWhen;
            // Ties go to the later row, because of >=; an unreadable date counts as 1 January of
            // year 1 and an unreadable time as midnight.
            for (l.first(); !l.eof(); l.next()) {
                const QDate d = core::parseDate(field(l, "data"));
                const QTime t = core::parseTime(field(l, "orai"));
                const QDateTime when(d.isValid() ? d : QDate(1, 1, 1), t.isValid() ? t : QTime(0, 0));
                if (best < 0 || when >= bestWhen) {
                    best = l.recNo();
                    bestWhen = when;
                }
            }
            l.setRecNo(best);
            // The snapshot is taken only before the first fill, so moving from one known call to
            // another still restores the fields as they were before either.
            if (!callFill_)
                callFill_ = CallFill{QString(), ui->eddata->text(), ui->EDutc->text(), ui->Ediname->text(), ui->edicity->text(),
                                     ui->Edirsts->text(), ui->edirstr->text(), ui->ComboM1->currentIndex(), ui->ComboB1->currentIndex()};
            callFill_->call = call;
            ui->Ediname->setText(field(l, "name"));
            ui->edicity->setText(field(l, "city"));
            const QDate date = core::parseDate(field(l, "data"));
            // A stored date that does not parse leaves the date field as it was.
            if (date.isValid()) ui->eddata->setDate(date);
            ui->EDutc->setText(field(l, "orai"));
            // Mode and band change only when the stored text is one of the combo's items.
            if (const int m = ui->ComboM1->findText(field(l, "mode")); m >= 0) ui->ComboM1->setCurrentIndex(m);
            if (const int b = ui->ComboB1->findText(field(l, "band")); b >= 0) ui->ComboB1->setCurrentIndex(b);
            ui->Edirsts->setText(field(l, "rsts"));
            ui->edirstr->setText(field(l, "rstr"));
        } else {
            // The hidden grid lets go of Qlog, which holds the whole log again.
            core::clearGrid(ui->DBGrid1);
            l.close();
            l.setSql(QStringLiteral("SELECT * FROM log order by county, call"));
            l.open();
            ui->Panel3->hide();
            ui->Panel2->show();
            ui->Ediname->clear();
            ui->edicity->clear();
            ui->Label2->hide();
            uncheckConfirmBoxes();
            // The county field is emptied only when more than one county is listed.
            if (Dm->Qcty.recordCount() > 1) ui->Edicty->clear();
        }
    } catch (const core::DbError& e) {
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the call's QSOs were not read")));
    }
}

void TForm3::ComboM1Change() {
    // A mode whose text starts with "SS" gets "59", any other "599"; the sent report copies the
    // received one.
    ui->edirstr->setText(ui->ComboM1->currentText().startsWith(QLatin1String("SS")) ? QStringLiteral("59") : QStringLiteral("599"));
    ui->Edirsts->setText(ui->edirstr->text());
}

// Paper confirmation unchecks eQSL and LoTW, and the fixed box always follows the paper box, on or
// off.
void TForm3::CheckConfClick() {
    if (ui->CheckConf->isChecked()) {
        ui->checkEqsl->setChecked(false);
        ui->CheckLOTW->setChecked(false);
    }
    ui->CheckFix1->setChecked(ui->CheckConf->isChecked());
}

// Checking eQSL unchecks the other three boxes; unchecking it changes nothing.
void TForm3::checkEqslClick() {
    if (!ui->checkEqsl->isChecked()) return;
    ui->CheckConf->setChecked(false);
    ui->CheckLOTW->setChecked(false);
    ui->CheckFix1->setChecked(false);
}

// Checking LoTW unchecks the other three boxes; unchecking it changes nothing.
void TForm3::CheckLOTWClick() {
    if (!ui->CheckLOTW->isChecked()) return;
    ui->checkEqsl->setChecked(false);
    ui->CheckConf->setChecked(false);
    ui->CheckFix1->setChecked(false);
}

// Save checks, in this order, exactly one county listed, a call, a real date and a well-formed
// time, stopping at the first failure with focus on that field.
void TForm3::SpeedsaveClick() {
    if (hooks.hideZipWindow) hooks.hideZipWindow();
    core::DataSet& q = Dm->Qcty;
    if (q.recordCount() != 1) {
        warn(QStringLiteral("You need to continue County selection, till you will have only a county in the grid!"));
        ui->Edicty->end(false);
        ui->Edicty->setFocus();
        return;
    }
    if (ui->Edicall->text().trimmed().isEmpty()) {
        warn(QStringLiteral("You need to enter a valid callsign!"));
        ui->Edicall->setFocus();
        return;
    }
    if (!ui->eddata->date().isValid()) {
        warn(QStringLiteral("You need to enter a valid date!"));
        ui->eddata->setFocus();
        return;
    }
    // Blanks shown as '_' become spaces before timeTextProblem checks the time.
    const QString time = ui->EDutc->displayText().replace('_', ' ');
    if (const QString problem = timeTextProblem(time); !problem.isEmpty()) {
        warn(problem);
        ui->EDutc->setFocus();
        return;
    }

    q.first();
    const CountyRow county{field(q, "county"), field(q, "state"), field(q, "sigla"), field(q, "w"),   field(q, "eqsl"),
                           field(q, "lotw"),   field(q, "call"),  field(q, "mode"),  field(q, "band"), field(q, "data")};
    // A hidden LoTW box never counts as checked, whatever its state.
    const bool lotwCounts = !ui->CheckLOTW->isHidden();
    ConfirmBoxes boxes{ui->CheckConf->isChecked(), ui->checkEqsl->isChecked(), lotwCounts && ui->CheckLOTW->isChecked(),
                       ui->CheckFix1->isChecked()};
    // decideSave compares the county's stored status with the boxes and chooses whether to save at
    // once, to ask first, to tell only, or to do nothing.
    const SaveDecision decision = decideSave(county, boxes, lotwCounts);
    const auto giveUp = [this] {
        ButtResetClick();
        ui->Edicty->setFocus();
    };
    switch (decision.step) {
    case SaveStep::Go: break;
    case SaveStep::AskWorked:
        core::beep();
        // The worked question defaults to Yes; any other answer resets the panel.
        if (core::showMessageDialog(decision.text, core::mtConfirmation, {core::mbYes, core::mbNo}, core::mbYes, 0, this) != core::mrYes) {
            giveUp();
            return;
        }
        break;
    case SaveStep::AskConfirmed:
        // The confirmed question defaults to No, so Enter alone does not store.
        if (core::showMessageDialog(decision.text, core::mtConfirmation, {core::mbYes, core::mbNo}, core::mbNo, 0, this) != core::mrYes) {
            giveUp();
            return;
        }
        break;
    case SaveStep::ShowConfirmed:
        // The county is already confirmed: the message is shown, the panel resets and nothing is
        // stored.
        core::showMessageDialog(decision.text, core::mtConfirmation, {core::mbOK}, core::mbOK, 0, this);
        giveUp();
        return;
    case SaveStep::Nothing: break;
    }
    // With Nothing no QSO is stored, but the county panel is still shown again below.
    if (decision.step != SaveStep::Nothing) {
        if (!saveQso()) return;
        uncheckConfirmBoxes();
        if (ui->Edicall->text().isEmpty()) ui->Edicty->setFocus();
    }
    ui->Label2->hide();
    ui->Panel3->hide();
    ui->Panel2->show();
}

// Asks the final question, then writes the LOG row (unless the same QSO is there) and the
// county's row together. Returns true when the QSO was stored.
bool TForm3::saveQso() {
    core::DataSet& q = Dm->Qcty;
    const QString call = ui->Edicall->text().trimmed();
    const QString county = field(q, "county");
    const QString sigla = field(q, "sigla");
    const bool lotwCounts = !ui->CheckLOTW->isHidden();
    const ConfirmBoxes boxes{ui->CheckConf->isChecked(), ui->checkEqsl->isChecked(), lotwCounts && ui->CheckLOTW->isChecked(),
                             ui->CheckFix1->isChecked()};
    // The last question defaults to Cancel; refusing writes nothing and puts the cursor at the end
    // of the call.
    if (core::showMessageDialog(storeQuestion(call, county, field(q, "state"), boxes), core::mtConfirmation,
                                {core::mbYes, core::mbCancel}, core::mbCancel, 0, this) != core::mrYes) {
        ui->Edicall->end(false);
        ui->Edicall->setFocus();
        return false;
    }
    const QString date = core::dateText(ui->eddata->date());
    const QString time = ui->EDutc->displayText();
    const QString mode = ui->ComboM1->currentText();
    const QString band = ui->ComboB1->currentText();
    // Set once Qcty's row is posted, so writeRefused knows the rolled-back county row must be read
    // again.
    bool posted = false;
    try {
        inOneTransaction(Dm->database(), [&] {
            LogRow row;
            row.call = call;
            row.data = date;
            row.city = ui->edicity->text();
            row.name = ui->Ediname->text();
            row.mode = mode;
            row.band = band;
            row.sigla = sigla;
            row.county = county;
            // inv is "S" when the county's "w" was "*" before this save, otherwise "N"; ric is "S"
            // only with the paper box.
            row.inv = field(q, "w") == QLatin1String("*") ? QStringLiteral("S") : QStringLiteral("N");
            row.ric = boxes.paper ? QStringLiteral("S") : QStringLiteral("N");
            row.rstr = ui->edirstr->text();
            row.rsts = ui->Edirsts->text();
            row.orai = time;
            // addToLogUnlessThere leaves an identical QSO unwritten while the county row below is
            // still updated.
            addToLogUnlessThere(Dm->database(), row);
            const CountyStatusWrite status = countyStatusFor(boxes);
            q.edit();
            q.setValue(QStringLiteral("call"), call);
            q.setValue(QStringLiteral("data"), date);
            q.setValue(QStringLiteral("city"), ui->edicity->text());
            q.setValue(QStringLiteral("mode"), mode);
            q.setValue(QStringLiteral("band"), band);
            q.setValue(QStringLiteral("utc"), time);
            q.setValue(QStringLiteral("rstr"), ui->edirstr->text());
            q.setValue(QStringLiteral("rsts"), ui->Edirsts->text());
            q.setValue(QStringLiteral("w"), status.w);
            // eQSL and LoTW are written only when countyStatusFor sets them; otherwise the stored
            // values stay.
            if (status.eqsl) q.setValue(QStringLiteral("eqsl"), *status.eqsl);
            if (status.lotw) q.setValue(QStringLiteral("lotw"), *status.lotw);
            q.setValue(QStringLiteral("qsl_fixed"), status.qslFixed);
            q.post();
            posted = true;
        });
    } catch (const core::DbError& e) {
        // The fields keep what was typed, for Save again.
        writeRefused(e, QStringLiteral("the QSO was not saved"), posted);
        return false;
    }
    // Qlog is read again after the transaction so it includes the new QSO.
    Dm->Qlog.requery();

    // Known calls: a new call goes into the list and Calls.dat.
    bool present = false;
    // Calls are matched case-insensitively, so "k1ab" is found when "K1AB" is listed.
    for (const QString& c : CallList) present = present || c.compare(call, Qt::CaseInsensitive) == 0;
    if (!present) {
        // The list's first entry is the file head: it is dropped, the call added, the calls sorted
        // and the head put back before writing.
        QStringList calls = CallList.mid(1);
        calls << call;
        calls.sort(Qt::CaseInsensitive);
        calls.prepend(core::kCallsFileHead);
        try {
            core::writeCallsFile(calls);
        } catch (const core::DbError& e) {
            warn(e.message());
        }
        // The list is read back from the file even when the write failed, so it shows what the
        // file holds.
        CallList = core::readCallsFile();
    }
    clearEntryFields();
    ui->EDutc->setText(QString());
    uncheckConfirmBoxes();
    ui->Edicty->setFocus();
    return true;
}

// Returns the panel to its fresh state with today's date, default mode, band and reports, and
// Alabama's counties ordered by county alone.
void TForm3::ButtResetClick() {
    ui->eddata->setDate(core::clock().localNow().date());
    ui->EDutc->clear();
    ui->error->hide();
    ui->ComboM1->setCurrentIndex(0);
    ui->ComboB1->setCurrentIndex(4);
    ui->edirstr->setText(QStringLiteral("59"));
    ui->Edirsts->setText(QStringLiteral("59"));
    clearEntryFields();
    uncheckConfirmBoxes();
    ui->Label2->hide();
    ui->Panel3->hide();
    ui->Edicall->setFocus();
    Dm->Qcty.setFilter(QString());
    Frame51->setActiveIndex(tabIndexOf(QStringLiteral("AL")));
    mostrastato();
    Frame51->highlightActive();
    try {
        // A failed read is warned about, and the buttons and panels below are still reset.
        requeryQcty(QStringLiteral("SELECT * FROM County\nWHERE SIGLA LIKE ?\norder by county\n"), {Frame51->activeStateCode()});
    } catch (const core::DbError& e) {
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the counties were not read")));
    }
    ui->SpeedButton2->show();
    ui->SpeedButton2->setText(QStringLiteral("Map of ") + Frame51->activeStateCode());
    ui->Panel3->hide();
    ui->Panel2->show();
}

}  // namespace logbook
