// The logging window's modify panel: correcting a county's QSO, changing its worked or
// confirmed status, walking to the next confirmed or worked county, and the entry
// panel's Delete and Clear County.
#include "countydb/date_time_format.h"
#include "connection/db_error.h"
#include "connection/db_words.h"
#include "widgets/functions.h"
#include "desktop/platform.h"
#include "logbook/log_writes.h"
#include "logbook/logging_window.h"
#include "logbook/qso_entry.h"
#include "logbook/state_tabs.h"
#include "logbook/typing_filter.h"
#include "ui_logging_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

namespace logbook {

using core::Dm;

namespace {

// Reads a column of the data set's current row as text, by its Latin-1 name.
QString field(const core::DataSet& d, const char* name) { return d.text(QString::fromLatin1(name)); }

// The index order matches the Status combo and kQslKinds: 0 worked, 1 paper card, 2 eQSL, 3 LOTW.
// The last entry is added only when LOTW is checked.
const char* const kStatusEntries[] = {"W - Worked", "C - Confirmed by paper QSL", "X - Confirmed by eQSL",
                                      "X - Confirmed by LOTW"};
// QSL kind letter for each status index, the same letters loadModifyCounty sets from the w, eqsl
// and lotw columns.
const char* const kQslKinds[] = {"N", "P", "E", "L"};

}  // namespace

void TForm3::setUpModifyPanel() {
    Frame52 = new TFrame5(ui->Frame52Host);
    Frame52->setObjectName(QStringLiteral("Frame52"));
    auto* layout = new QVBoxLayout(ui->Frame52Host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Frame52);
    connect(Frame52, &TFrame5::pageChanged, this, &TForm3::Frame52PAGEC1Change);
    connect(Frame52, &TFrame5::allStatesCellClicked, this, &TForm3::Frame451DBGrid1CellClick);
    connect(Frame52, &TFrame5::stateCellClicked, this, &TForm3::Frame41DBGrid1CellClick);

    new TypingFilter(ui->Edicty1, TypingFilter::AnyText, true, 15);
    new TypingFilter(ui->Edicall1, TypingFilter::AnyText, true, 12);
    new TypingFilter(ui->Ediname1, TypingFilter::AnyText, true, 12);
    new TypingFilter(ui->Edicity1, TypingFilter::AnyText, true, 15);
    new TypingFilter(ui->ComboM2, TypingFilter::AnyText, false);
    new TypingFilter(ui->eddata1, TypingFilter::AnyText, false);
    new TypingFilter(ui->UTC1, TypingFilter::AnyText, false);
    new TypingFilter(ui->Status, TypingFilter::AnyText, false);
    new TypingFilter(ui->ComboB2, TypingFilter::Digits, false);
    new TypingFilter(ui->EditS, TypingFilter::ReportDigits, true, 3);
    new TypingFilter(ui->EditR, TypingFilter::ReportDigits, true, 3);
    // Key and focus events of these two fields also pass through this window's eventFilter.
    ui->Edicty1->installEventFilter(this);
    ui->UTC1->installEventFilter(this);
    ui->error1->hide();
    // The fields' colours come from their palette: coloured by a style sheet, they would be
    // painted with a new palette each time, and the style would cache the same pictures
    // again and again under new names for as long as the program runs.
    for (QWidget* w : ui->PanelMOD->findChildren<QWidget*>()) {
        // Only line edits and combo boxes are recoloured; the panel's other widgets keep their
        // palette.
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w)) continue;
        QPalette colours = w->palette();
        // Base and Button are both set, so an editable field and a combo box's face get the same
        // background.
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button}) colours.setColor(role, QColor(0xE4, 0xE9, 0xED));
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText}) colours.setColor(role, QColor(0x00, 0x00, 0xFF));
        w->setPalette(colours);
    }

    const struct {
        QPushButton* button;
        const char* hint;
    } hints[] = {{ui->SpeedModify, " Modify data of QSOs | Modify data of QSOs "},
                 {ui->Speedconf, " Work. to Conf. | Pass QSOs from Worked to Confirmed "},
                 {ui->SpeedButton4, " Clear field County  |  Clear field County, turns filter off"},
                 {ui->SpeedButton6, " Clear field County  |  Clear field County, turns filter off"}};
    for (const auto& h : hints) {
        const QString text = QString::fromLatin1(h.hint);
        // Text before the first "|" becomes the tool tip and the text after it the status tip; a
        // hint without "|" would give an empty status tip.
        h.button->setToolTip(text.section('|', 0, 0));
        h.button->setStatusTip(text.section('|', 1));
    }

    connect(ui->WorkedtoAccredited1, &QAction::triggered, this, &TForm3::WorkedtoAccredited1Click);
    // The menu action and the tool action open the same panel.
    connect(ui->Speedmod, &QAction::triggered, this, &TForm3::WorkedtoAccredited1Click);
    connect(ui->Edicty1, &QLineEdit::textChanged, this, &TForm3::Edicty1Change);
    connect(ui->SpeedModify, &QPushButton::clicked, this, &TForm3::SpeedModifyClick);
    connect(ui->Speedconf, &QPushButton::clicked, this, &TForm3::SpeedconfClick);
    // Connected to activated rather than currentIndexChanged, so only a choice made by the user
    // writes the status. The setCurrentIndex calls in this file never run StatusChange.
    connect(ui->Status, &QComboBox::activated, this, &TForm3::StatusChange);
    connect(ui->SpeedButton3, &QPushButton::clicked, this, &TForm3::SpeedButton3Click);
    connect(ui->SpeedButton5, &QPushButton::clicked, this, &TForm3::SpeedButton5Click);
    connect(ui->SpeedButton4, &QPushButton::clicked, this, &TForm3::SpeedButton4Click);
    connect(ui->Speeddel, &QPushButton::clicked, this, &TForm3::SpeeddelClick);
    connect(ui->SpeedButton6, &QPushButton::clicked, this, &TForm3::SpeedButton6Click);
}

void TForm3::WorkedtoAccredited1Click() {
    // Commands that must not run while QSOs are being modified are switched off for as long as the
    // panel is open.
    ui->Updateversion1->setEnabled(false);
    Dm->LogLinkActive = true;
    ui->Edicty1->clear();
    ui->error1->hide();
    toolbarfalse();
    ui->ImportADIF1->setEnabled(false);
    ui->SpeedImport->setEnabled(false);
    setCommandEnabled(QStringLiteral("Help1"), false);
    setWindowTitle(QStringLiteral("Modifying QSOs & Updating Worked to Confirmed"));
    setHint(ui->endapp, QStringLiteral("Close this panel | Close Updating Worked to Confirmed"));
    clearModifyFields();
    ui->PanelMOD->show();
    ui->PanelPRINT->hide();
    showPanel(ui->PanMOD);
    Frame52->setEnabled(true);
    // The panel always opens on the AL tab, whichever tab the entry panel shows.
    Frame52->setActiveIndex(tabIndexOf(QStringLiteral("AL")));
    Frame52->setModel(&Dm->Qcty);
    Frame52->highlightActive();
    ui->Status->clear();
    // Adds three or four entries. The loop stops before the LOTW entry when that option is
    // unchecked, so the valid Status indices are 0 to 2 or 0 to 3.
    for (int i = 0; i < 4; ++i) {
        if (i == 3 && !ui->LOTWvalid1->isChecked()) break;
        ui->Status->addItem(QString::fromLatin1(kStatusEntries[i]));
    }
    // Reloads Qcty for the AL tab, as a tab change does, before focus goes to the county field.
    Frame52PAGEC1Change();
    ui->Edicty1->setFocus();
}

void TForm3::clearModifyFields() {
    {
        // Signals are blocked so that clearing the field does not run Edicty1Change, which would
        // requery Qcty and clear the fields a second time.
        const QSignalBlocker block(ui->Edicty1);
        ui->Edicty1->clear();
    }
    ui->Edicall1->clear();
    ui->Ediname1->clear();
    ui->ComboM2->setCurrentIndex(-1);
    ui->ComboB2->setCurrentIndex(-1);
    ui->Edicity1->clear();
    ui->EditS->clear();
    ui->EditR->clear();
    ui->eddata1->setDate(core::clock().localNow().date());
    ui->UTC1->clear();
    ui->Status->setCurrentIndex(-1);
    ui->Speedconf->setText(QStringLiteral("&Pass to Confirmed"));
    // The loaded county is reset, so modifyCountyLoaded and StatusChange refuse to write until a
    // county is loaded again.
    loaded_ = LoadedCounty{};
    LogRowFound = false;
}

qint64 TForm3::findLogRow(const QString& call, const QString& sigla, const QString& county, const QString& data,
                          const QString& band, const QString& mode, const QString& utc) const {
    return logbook::findLogRow(Dm->database(), call, sigla, county, data, band, mode, utc);
}

// Loads the current row of Qcty into the panel, every field afresh.
void TForm3::loadModifyCounty() {
    core::DataSet& q = Dm->Qcty;
    // The typed text is saved before clearModifyFields empties the field, then put back with
    // signals blocked, so a partial name the user is typing survives the reload.
    const QString text = ui->Edicty1->text();
    clearModifyFields();
    {
        const QSignalBlocker block(ui->Edicty1);
        ui->Edicty1->setText(text);
    }
    // The key and values are kept as stored. The log row is looked up from these, not from the
    // fields the user may later edit.
    loaded_.key = {field(q, "sigla"), field(q, "county")};
    loaded_.w = field(q, "w");
    loaded_.call = field(q, "call");
    loaded_.data = field(q, "data");
    loaded_.band = field(q, "band");
    loaded_.mode = field(q, "mode");
    loaded_.utc = field(q, "utc");
    loaded_.state = field(q, "state");
    loaded_.fixed = field(q, "qsl_fixed") == QLatin1String("S");
    loaded_.logRow = findLogRow(loaded_.call, loaded_.key.sigla, loaded_.key.county, loaded_.data, loaded_.band, loaded_.mode, loaded_.utc);
    LogRowFound = loaded_.logRow >= 0;
    ui->error1->hide();
    ui->Edicall1->setText(loaded_.call);
    // findText gives -1 for a mode or band missing from the list, which leaves the combo empty;
    // SpeedModifyClick then refuses to write.
    ui->ComboM2->setCurrentIndex(ui->ComboM2->findText(loaded_.mode, Qt::MatchFixedString));
    ui->ComboB2->setCurrentIndex(ui->ComboB2->findText(loaded_.band, Qt::MatchFixedString));
    ui->Edicity1->setText(field(q, "city"));
    // An empty stored time leaves the field cleared. A date that does not parse keeps today's
    // date, set by clearModifyFields.
    if (!loaded_.utc.isEmpty()) ui->UTC1->setText(loaded_.utc);
    if (const QDate d = core::parseDate(loaded_.data); d.isValid()) ui->eddata1->setDate(d);
    ui->EditS->setText(field(q, "rsts"));
    ui->EditR->setText(field(q, "rstr"));
    // The operator is the one of the county's own QSO, not of another QSO with that call.
    if (LogRowFound)
        ui->Ediname1->setText(nameOfLogRow(Dm->database(), loaded_.logRow));
    ui->Speedconf->setText(loaded_.w == QLatin1String("C") ? QStringLiteral("&Pass to Worked") : QStringLiteral("&Pass to Confirmed"));
    // Later checks win. For example, w "C" with eqsl "X" and empty lotw gives index 2 and kind E;
    // a row with lotw "X" shows index 3 even if eqsl is also "X".
    int index = -1;
    QslKind = QStringLiteral("N");
    if (loaded_.w == QLatin1String("W")) index = 0;
    if (loaded_.w == QLatin1String("C")) {
        index = 1;
        QslKind = QStringLiteral("P");
    }
    if (field(q, "eqsl") == QLatin1String("X")) {
        index = 2;
        QslKind = QStringLiteral("E");
    }
    if (field(q, "lotw") == QLatin1String("X")) {
        index = 3;
        QslKind = QStringLiteral("L");
    }
    // When LOTW is unchecked only three entries exist, so index 3 leaves no entry selected.
    ui->Status->setCurrentIndex(index < ui->Status->count() ? index : -1);
    ui->Checkfix2->setChecked(loaded_.fixed);
}

void TForm3::Edicty1Change() {
    // Any edit of the county field drops the found log row until a county is loaded again.
    LogRowFound = false;
    const QString text = ui->Edicty1->text();
    if (!text.isEmpty()) {
        // Non-empty text moves Qcty to a county whose name begins with it; for example, "Ada" can
        // land on Adair. With no match, the error label shows and the fields keep their values.
        if (!Dm->Qcty.locate(QStringLiteral("county"), {text}, core::DataSet::PartialKey)) {
            ui->error1->show();
            return;
        }
        loadModifyCounty();
        return;
    }
    // An empty field reloads Qcty with the active state's counties, or with every state's counties
    // on the all-states tab, and then clears the panel.
    QString sql = QStringLiteral("SELECT * FROM County\n");
    QVariantList values;
    if (!Frame52->allStatesActive()) {
        sql += QStringLiteral("WHERE SIGLA LIKE ?\n");
        values << Frame52->activeStateCode();
    }
    sql += QStringLiteral("order by state, county\n");
    try {
        requeryQcty(sql, values);
        Dm->Qcty.setSort(QStringLiteral("county"));
    } catch (const core::DbError& e) {
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the counties were not read")));
    }
    clearModifyFields();
}

// A grid click in the modify panel: the clicked county is loaded and Qcty narrowed to it.
void TForm3::loadModifyFromGrid(bool allStates) {
    core::DataSet& q = Dm->Qcty;
    // An empty call means the county has no stored QSO; such a row is refused before Qcty is
    // narrowed.
    if (field(q, "call").isEmpty()) {
        warn(QStringLiteral("You cannot modify an empty record!"));
        return;
    }
    if (field(q, "w") == QLatin1String("*")) {
        // Nothing is loaded, so the panel keeps the county it shows.
        warn(QStringLiteral("     No data to modify!    "));
        ui->Edicty1->setFocus();
        return;
    }
    const QString sigla = field(q, "sigla");
    const QString county = field(q, "county");
    try {
        // Qcty is narrowed to the clicked county alone, which is the single-row state that Delete
        // requires.
        requeryQcty(QStringLiteral("SELECT * FROM county\nWHERE sigla=? and county=?\n"), {sigla, county});
    } catch (const core::DbError& e) {
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the counties were not read")));
        return;
    }
    {
        const QSignalBlocker block(ui->Edicty1);
        ui->Edicty1->setText(county);
    }
    loadModifyCounty();
    if (allStates) {
        // On the all-states grid, the tab of the county's state is made active. A state with no
        // tab keeps the current tab, but it is still highlighted.
        const int tab = tabIndexOf(tabNameOfState(sigla));
        if (tab >= 0) Frame52->setActiveIndex(tab);
        Frame52->highlightActive();
    }
    ui->Edicall1->end(false);
    ui->Edicall1->setFocus();
}

bool TForm3::modifyCountyLoaded() {
    // Needs both a loaded key and a county field that is not blank; a field holding only spaces
    // counts as blank.
    if (!loaded_.key.isEmpty() && !ui->Edicty1->text().trimmed().isEmpty()) return true;
    warn(QStringLiteral("You need to select the county!"));
    ui->Edicty1->setFocus();
    return false;
}

// Writes fields into the loaded county's row, wherever Qcty stands. Returns true when
// Qcty holds the row and took the fields.
bool TForm3::writeLoadedCounty(const QVariantMap& fields) {
    core::DataSet& q = Dm->Qcty;
    // Qcty may have been requeried since loading, so the row is searched by state and county. If
    // it is absent, the fields are written straight to the table and false is returned.
    if (q.locate(QStringLiteral("sigla;county"), {loaded_.key.sigla, loaded_.key.county})) {
        q.edit();
        for (auto it = fields.begin(); it != fields.end(); ++it) q.setValue(it.key(), it.value());
        q.post();
        return true;
    }
    updateCountyRow(Dm->database(), loaded_.key.sigla, loaded_.key.county, fields);
    return false;
}

void TForm3::SpeedModifyClick() {
    if (!modifyCountyLoaded()) return;
    if (loaded_.w == QLatin1String("*")) {
        warn(QStringLiteral("     No data to modify!     "));
        return;
    }
    const auto fail = [this](const QString& text, QWidget* focus) {
        warn(text);
        if (focus) focus->setFocus();
    };
    if (ui->Edicall1->text().trimmed().isEmpty()) return fail(QStringLiteral("You need to enter a valid callsign!"), ui->Edicall1);
    if (ui->ComboM2->currentIndex() < 0) return fail(QStringLiteral("Select mode from the combobox!"), ui->ComboM2);
    if (ui->ComboB2->currentIndex() < 0) return fail(QStringLiteral("You need to enter a valid band!"), ui->ComboB2);
    if (!ui->eddata1->date().isValid()) return fail(QStringLiteral("You need to enter a valid date!"), ui->eddata1);
    // Mask placeholders become spaces before the check, so the check sees gaps where digits are
    // missing.
    const QString time = ui->UTC1->displayText().replace('_', ' ');
    if (const QString problem = timeTextProblem(time); !problem.isEmpty()) return fail(problem, ui->UTC1);
    // The first two modes get a two-digit default report and the others three. An empty report is
    // filled with it, but the user must press Modify again.
    const QString report = ui->ComboM2->currentIndex() < 2 ? QStringLiteral("59") : QStringLiteral("599");
    if (ui->EditS->text().trimmed().isEmpty()) {
        fail(QStringLiteral("Enter sended RST!"), ui->EditS);
        ui->EditS->setText(report);
        return;
    }
    if (ui->EditR->text().trimmed().isEmpty()) {
        fail(QStringLiteral("Enter received RST!"), ui->EditR);
        ui->EditR->setText(report);
        return;
    }
    const int status = ui->Status->currentIndex();
    // The same index later picks the w, eqsl and lotw values and the QSL kind.
    if (status < 0) return fail(QStringLiteral("Select Worked or Confirmed!"), ui->Status);

    const QString call = ui->Edicall1->text().trimmed();
    const QString date = core::dateText(ui->eddata1->date());
    const QString mode = ui->ComboM2->currentText();
    const QString band = ui->ComboB2->currentText();
    // mid(3, 50) drops the status letter and dash, so "W - Worked" shows as "Worked".
    const QString question = QStringLiteral("You are going to store these new data in ") + loaded_.key.county + QStringLiteral(" County / ") +
                             loaded_.state + '\r' + '\r' + QStringLiteral(" - ") + call + QStringLiteral(", ") + band +
                             QStringLiteral(", ") + mode + QStringLiteral(", ") + date + QStringLiteral(", ") + ui->Ediname1->text() +
                             QStringLiteral(", ") + ui->Edicity1->text() + '\r' + '\r' + QStringLiteral(" -") +
                             ui->Status->currentText().mid(3, 50) + QStringLiteral(" -") + '\r' + '\r' + QStringLiteral(" Is that OK?");
    // Yes is the default button; any other answer writes nothing and only moves focus to the call
    // field.
    if (core::showMessageDialog(question, core::mtConfirmation, {core::mbYes, core::mbCancel}, core::mbYes, 0, this) == core::mrYes) {
        // The stored time is the displayed text as it stands, placeholders included, unlike the
        // text that was checked.
        const QString utc = ui->UTC1->displayText();
        bool posted = false;
        try {
            // The log row and the county row change in one transaction; the log row is rewritten
            // only when loadModifyCounty found it.
            inOneTransaction(Dm->database(), [&] {
                if (loaded_.logRow >= 0) {
                    LogRow row;
                    row.call = call;
                    row.data = date;
                    row.orai = utc;
                    row.city = ui->Edicity1->text();
                    row.mode = mode;
                    row.band = band;
                    row.name = ui->Ediname1->text();
                    row.rstr = ui->EditR->text();
                    row.rsts = ui->EditS->text();
                    rewriteLogRow(Dm->database(), loaded_.logRow, row);
                }
                // Status 0 stores W and any other status C. Statuses 2 and 3 also set eqsl or lotw
                // to X, and the other mark is emptied.
                QVariantMap values{{"call", call}, {"data", date}, {"utc", utc}, {"city", ui->Edicity1->text()}, {"mode", mode},
                                   {"band", band}, {"rstr", ui->EditR->text()}, {"rsts", ui->EditS->text()},
                                   {"w", status == 0 ? "W" : "C"}, {"eqsl", status == 2 ? "X" : ""}, {"lotw", status == 3 ? "X" : ""},
                                   {"qsl_fixed", ui->Checkfix2->isChecked() ? "S" : "N"}};
                posted = writeLoadedCounty(values);
            });
            // The in-memory values change only after the transaction returned without throwing, so
            // a failed write leaves loaded_ and QslKind as stored.
            QslKind = QString::fromLatin1(kQslKinds[status]);
            loaded_.call = call;
            loaded_.data = date;
            loaded_.band = band;
            loaded_.mode = mode;
            loaded_.utc = utc;
            loaded_.w = status == 0 ? QStringLiteral("W") : QStringLiteral("C");
            loaded_.fixed = ui->Checkfix2->isChecked();
        } catch (const core::DbError& e) {
            // posted tells writeRefused whether Qcty's own row took the fields before the failure.
            writeRefused(e, QStringLiteral("the QSO was not modified"), posted);
            ui->Edicall1->setFocus();
            return;
        }
        try {
            // Qlog is read again so it holds the changed QSO; a failure here only warns and does
            // not undo the write.
            Dm->Qlog.requery();
        } catch (const core::DbError& e) {
            warnOnce(core::dbErrorInWords(e, QStringLiteral("the previous QSOs were not read again")));
        }
    }
    ui->Edicall1->setFocus();
}

void TForm3::SpeedconfClick() {
    if (!modifyCountyLoaded()) return;
    if (loaded_.w == QLatin1String("*")) {
        warn(QStringLiteral("You can't confirm a QSO that has no data!"));
        ui->Edicty1->end(false);
        ui->Edicty1->setFocus();
        return;
    }
    // A worked county is passed to C. A confirmed one is passed to W, which also empties eqsl and
    // lotw.
    const bool toConfirmed = loaded_.w == QLatin1String("W");
    bool posted = false;
    try {
        inOneTransaction(Dm->database(), [&] {
            posted = writeLoadedCounty(toConfirmed ? QVariantMap{{"w", "C"}} : QVariantMap{{"w", "W"}, {"eqsl", ""}, {"lotw", ""}});
            // The log row's card-received flag follows the direction, when a log row was found.
            if (loaded_.logRow >= 0) setCardReceived(Dm->database(), loaded_.logRow, toConfirmed);
        });
    } catch (const core::DbError& e) {
        // The panel keeps showing the county as it is stored.
        writeRefused(e, toConfirmed ? QStringLiteral("the county was not passed to Confirmed")
                                    : QStringLiteral("the county was not passed to Worked"),
                     posted);
        return;
    }
    loaded_.w = toConfirmed ? QStringLiteral("C") : QStringLiteral("W");
    if (toConfirmed) {
        ui->Speedconf->setText(QStringLiteral("&Pass to Worked"));
        int index = 1;
        // The status shown after confirming follows the last known kind: paper by default, eQSL or
        // LOTW if those were loaded. Index 3 without the LOTW entry shows nothing.
        if (QslKind == QLatin1String("E")) index = 2;
        if (QslKind == QLatin1String("L")) index = 3;
        ui->Status->setCurrentIndex(index < ui->Status->count() ? index : -1);
    } else {
        ui->Speedconf->setText(QStringLiteral("&Pass to Confirmed"));
        ui->Status->setCurrentIndex(0);
        // A later Pass to Confirmed stands for a paper card, as the status then shows.
        QslKind = QStringLiteral("P");
    }
    // Passing leaves QSL_FIXED as it is stored.
    ui->Checkfix2->setChecked(loaded_.fixed);
    try {
        Dm->Qlog.requery();
    } catch (const core::DbError& e) {
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the previous QSOs were not read again")));
    }
}

void TForm3::StatusChange(int index) {
    // Needs a loaded county with a stored call and a call field that is not blank; otherwise the
    // user's choice is undone.
    if (loaded_.key.isEmpty() || loaded_.call.isEmpty() || ui->Edicall1->text().trimmed().isEmpty()) {
        warn(QStringLiteral("You need to select the county!"));
        ui->Status->setCurrentIndex(-1);
        return;
    }
    // The button text follows the first letter of the chosen entry: W gives Pass to Confirmed.
    ui->Speedconf->setText(ui->Status->itemText(index).startsWith('W') ? QStringLiteral("&Pass to Confirmed")
                                                                         : QStringLiteral("&Pass to Worked"));
    bool posted = false;
    try {
        // Written without a transaction, unlike Modify and Pass; only the three status columns
        // change.
        posted = writeLoadedCounty({{"w", index == 0 ? "W" : "C"}, {"eqsl", index == 2 ? "X" : ""}, {"lotw", index == 3 ? "X" : ""}});
        QslKind = QString::fromLatin1(kQslKinds[index]);
        loaded_.w = index == 0 ? QStringLiteral("W") : QStringLiteral("C");
    } catch (const core::DbError& e) {
        writeRefused(e, QStringLiteral("the status was not changed"), posted);
        // The panel shows the status as it is stored.
        int stored = 1;
        if (loaded_.w == QLatin1String("W")) stored = 0;
        else if (QslKind == QLatin1String("E")) stored = 2;
        else if (QslKind == QLatin1String("L")) stored = 3;
        ui->Status->setCurrentIndex(stored < ui->Status->count() ? stored : -1);
        ui->Speedconf->setText(stored == 0 ? QStringLiteral("&Pass to Confirmed") : QStringLiteral("&Pass to Worked"));
    }
    // QSL_FIXED is never written here; the check box is put back to the loaded value.
    ui->Checkfix2->setChecked(loaded_.fixed);
}

void TForm3::SpeedButton4Click() {
    ui->Edicty1->setFocus();
    // When the field held text, clearing it runs Edicty1Change, which requeries Qcty for the tab
    // and empties the panel.
    ui->Edicty1->clear();
    ui->Checkfix2->setChecked(false);
}

void TForm3::nextCounty(const QString& letter) {
    core::DataSet& q = Dm->Qcty;
    // The current row is remembered before clearing, because clearing can requery Qcty and lose
    // its position.
    const CountyKey remembered = q.isEmpty() ? CountyKey{} : CountyKey{field(q, "sigla"), field(q, "county")};
    SpeedButton4Click();
    // The search goes on from the remembered county in the fresh list. A county that is no longer
    // found leaves Qcty where the requery put it.
    if (!remembered.isEmpty()) q.locate(QStringLiteral("sigla;county"), {remembered.sigla, remembered.county});
    if (q.isEmpty()) return;
    // On the last row the search does not run: Qcty goes back to its first row and nothing is
    // loaded.
    if (q.recNo() == q.recordCount() - 1) {
        core::beep();
        core::MessageDlgCentered(QStringLiteral("End of counties reached!"), core::mtInformation, {core::mbOK}, core::mbOK, 0, this);
        q.first();
        return;
    }
    // Moves forward until a row has the wanted w letter. If none is found, Qcty stays on the last
    // row and the panel stays empty.
    while (q.recNo() < q.recordCount() - 1) {
        q.next();
        if (field(q, "w") == letter) {
            {
                const QSignalBlocker block(ui->Edicty1);
                ui->Edicty1->setText(field(q, "county"));
            }
            loadModifyCounty();
            return;
        }
    }
}

void TForm3::SpeedButton3Click() { nextCounty(QStringLiteral("C")); }

void TForm3::SpeedButton5Click() { nextCounty(QStringLiteral("W")); }

void TForm3::SpeeddelClick() {
    core::DataSet& q = Dm->Qcty;
    // Delete needs Qcty narrowed to a single county, as a grid click leaves it.
    if (q.recordCount() != 1) {
        warn(QStringLiteral("You need to select the county!"));
        return;
    }
    if (field(q, "w") == QLatin1String("*")) {
        warn(QStringLiteral("     No data to modify!     "));
        return;
    }
    if (core::showMessageDialog(QStringLiteral("Do you want really delete this this QSO?"), core::mtConfirmation, {core::mbYes, core::mbNo},
                                core::mbNo, 0, this) != core::mrYes)
        return;
    const QString sigla = field(q, "sigla");
    const QString county = field(q, "county");
    bool posted = false;
    try {
        inOneTransaction(Dm->database(), [&] {
            // The log row is searched with Qcty's current values, not with loaded_.
            const qint64 logRow =
                findLogRow(field(q, "call"), sigla, county, field(q, "data"), field(q, "band"), field(q, "mode"), field(q, "utc"));
            if (logRow >= 0) deleteLogRow(Dm->database(), logRow);
            q.edit();
            // The county row stays but loses its QSO: its fields are emptied, w is set to * (no
            // data), and qsl_fixed is set to N.
            for (const char* f : {"call", "data", "city", "mode", "band", "utc", "rstr", "rsts", "eqsl", "lotw"})
                q.setValue(QString::fromLatin1(f), QString(QLatin1String("")));
            q.setValue(QStringLiteral("w"), QStringLiteral("*"));
            q.setValue(QStringLiteral("qsl_fixed"), QStringLiteral("N"));
            q.post();
            posted = true;
        });
    } catch (const core::DbError& e) {
        writeRefused(e, QStringLiteral("the QSO was not deleted"), posted);
        return;
    }
    try {
        // Qcty is read again so the grid shows the emptied row; Qlog is read again as well.
        q.requery();
        Dm->Qlog.requery();
    } catch (const core::DbError& e) {
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the counties were not read again")));
    }
}

void TForm3::SpeedButton6Click() {
    // Clear County on the entry panel. EdictyChange is called directly, so it runs even when the
    // field was already empty and clear sent no change.
    uncheckConfirmBoxes();
    ui->Panel2->show();
    ui->Panel3->hide();
    ui->Edicty->setFocus();
    ui->Edicty->clear();
    EdictyChange();
}

}  // namespace logbook
