// The import window's county-by-county import: the panel with the QSOs of the file
// read into MY_PASS, the list of their counties, and Import and Done.
#include "adif/grid_columns.h"
#include "adif/hourglass.h"
#include "adif/import_input.h"
#include "adif/import_window.h"
#include "adif/selective_import.h"
#include "countydb/data_module.h"
#include "connection/db_error.h"
#include "widgets/functions.h"
#include "ui_import_window.h"

#include <QItemSelectionModel>
#include <optional>

namespace adif {

namespace {

// A text as the filter of a data set quotes it.
QString quoted(QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); }

}  // namespace

// Points ADOPass, a table with COUNTY's columns, at MY_PASS, and lays out the upper grid. A row
// change in the grid moves ADOPass's current record, because Import reads the current record.
// After each model reset, the first row is selected.
void TForm17::setUpSelectivePanel() {
    ADOPass = std::make_unique<core::StaticTable>(core::TDm::kCounty);
    ADOPass->setTableName(kPassTable);
    // Filtering is switched on here so that setPassFilter can narrow the grid to one county and,
    // optionally, to one w letter.
    ADOPass->setFiltered(true);
    showInImportGrid(ui->DBGrid2, ADOPass.get(),
               {{"COUNTY", "County", 133}, {"SIGLA", "State", 30, true}, {"CALL", "Call"}, {"DATA", "Date", 0, true},
                {"MODE", "Mode", 31, true}, {"BAND", "Band", 31, true}, {"W", "w/c", 25}, {"EQSL", "eqsl", 25},
                {"LOTW", "lotw", 25}});
    // The selected row of the upper grid is the QSO that Import takes.
    connect(ui->DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        // While MY_PASS is closed, before a read or after endSelectiveImport, a row change must
        // not move a record.
        if (current.isValid() && ADOPass->isActive()) ADOPass->setRecNo(current.row());
    });
    connect(ADOPass.get(), &QAbstractItemModel::modelReset, this, [this] {
        // A filter or sort change resets the model and would leave no current row; selecting row 0
        // gives Import a QSO whenever the county has any.
        if (ADOPass->recordCount() > 0) ui->DBGrid2->selectRow(0);
    });
    connect(ui->ComboCTY, &QComboBox::activated, this, &TForm17::ComboCTYChange);
    connect(ui->conf, &QPushButton::clicked, this, &TForm17::confClick);
    connect(ui->work, &QPushButton::clicked, this, &TForm17::workClick);
    connect(ui->all, &QPushButton::clicked, this, &TForm17::allClick);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm17::Button5Click);
    connect(ui->ButtDone, &QPushButton::clicked, this, &TForm17::ButtDoneClick);
}

void TForm17::setSelectiveButtons(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(ui->conf), static_cast<QWidget*>(ui->work), static_cast<QWidget*>(ui->all),
                       static_cast<QWidget*>(ui->Button5)})
        w->setEnabled(enabled);
}

// Opens and summarises the file, then reads its USA county QSOs into MY_PASS and LOG with every
// control disabled. On success it fills the county list and shows the first county. A file that
// changes during the summary stops the import before anything is read.
void TForm17::Button3Click() {
    std::optional<AdifFile> file;
    try {
        file.emplace(AdifPath);
    } catch (const ImportError& e) {
        showError(e.message());
        return;
    }
    const AdifFileSummary summary = summariseAdif(*file);
    if (file->changed()) {
        showError(fileChangedText(AdifPath, QStringLiteral("Nothing was read.")));
        return;
    }
    const ReadOptions options = takenConfirmations(summary, ReadOptions{eqslTaken(), lotwTaken()},
                                                   [this](ConfirmationSource source) { confirmationTagMissing(source); });
    // The confirmation check above runs, and may warn, even when neither choice is checked and
    // nothing is read.
    if (!ui->SelectNeed->isChecked() && !ui->SelectImp->isChecked()) return;

    // The county list and every button are emptied and disabled so that no county can be chosen or
    // imported while MY_PASS is rebuilt.
    ui->ComboCTY->clear();
    ui->ComboCTY->setEnabled(false);
    passSigla_.clear();
    passCounty_.clear();
    ui->Button3->setEnabled(false);
    ui->button4->setEnabled(false);
    ui->ButtDone->setEnabled(false);
    setSelectiveButtons(false);
    showHourglass();
    ui->Panels->setCurrentWidget(ui->Panel2);
    running_ = true;
    QStringList shortened;
    QStringList notRead;
    QStringList latin1;
    const QString failure = failureOf([&] {
        // readIntoPassTable drops and recreates MY_PASS, so any earlier view of it is closed first
        // and its filter and sort are cleared.
        closePassTable();
        core::Dm->cty.setFilter(QString());  // every county can be found
        SelectiveReadSetup setup;
        setup.db = core::Dm->database();
        setup.options = options;
        setup.onlyNeeded = ui->SelectNeed->isChecked();
        setup.progress = [this](const ImportProgress& p) { showProgress(p); };
        setup.lines = summary.lines;
        setup.shortened = &shortened;
        setup.notRead = &notRead;
        setup.latin1 = &latin1;
        readIntoPassTable(*file, setup);
        // Every QSO read was also written to LOG, so the open views of the log are refreshed.
        for (core::DataSet* d : {&core::Dm->log, &core::Dm->Qlog})
            if (d->isActive()) d->requery();
        ADOPass->open();
        // Each item carries {sigla, county} as its data; ComboCTYChange reads the pair back from
        // there, not from the shown text.
        for (const PassCounty& c : passCounties(setup.db)) ui->ComboCTY->addItem(c.text(), QStringList{c.sigla, c.county});
    });
    running_ = false;
    ui->PrBar1->hide();
    showDefaultCursor();
    // The QSOs not read, and those already written to LOG with a value cut, are told
    // after a failure too.
    const auto tellShortened = [&] {
        if (!notRead.isEmpty())
            core::MessageDlgCentered(notReadNotice(notRead), core::mtWarning, {core::mbOK}, core::mbOK, 0, this);
        if (!shortened.isEmpty())
            core::MessageDlgCentered(shortenedValuesNotice(shortened), core::mtInformation, {core::mbOK}, core::mbOK, 0, this);
        if (!latin1.isEmpty())
            core::MessageDlgCentered(latin1ValuesNotice(latin1), core::mtInformation, {core::mbOK}, core::mbOK, 0, this);
    };
    // On failure, MY_PASS is dropped and the window returns to the step panel. LOG keeps the
    // batches already committed, which is why the notices still follow.
    if (!failure.isEmpty()) {
        endSelectiveImport();
        showError(failure);
        tellShortened();
        return;
    }
    // The read stopped at the change and kept the QSOs before it, so the list may be incomplete.
    if (file->changed())
        core::MessageDlgCentered(fileChangedText(AdifPath, QStringLiteral("Only the QSOs read before the change are "
                                                                          "listed: read the file again when the program "
                                                                          "that writes it has finished.")),
                                 core::mtWarning, {core::mbOK}, core::mbOK, 0, this);
    tellShortened();
    ui->ButtDone->setEnabled(true);
    ui->Button5->setEnabled(true);
    ui->ComboCTY->setEnabled(true);
    // Worked QSOs sort apart from confirmed ones because w comes first; inside each group the
    // order is state, call, eqsl, lotw.
    ADOPass->setSort(QStringLiteral("w,sigla,call,eqsl,lotw"));
    // With no counties the index is -1, and ComboCTYChange then reports that nothing is left to
    // import.
    ui->ComboCTY->setCurrentIndex(ui->ComboCTY->count() > 0 ? 0 : -1);
    ComboCTYChange();
}

// Builds the filter for the chosen county, with an optional extra condition. For example, state
// MA, county O'BRIEN and extra " and w='C'" give sigla='MA' and county='O''BRIEN' and w='C'. A
// refused filter is shown to the user, not thrown.
void TForm17::setPassFilter(const QString& extra) {
    try {
        ADOPass->setFilter(QStringLiteral("sigla=") + quoted(passSigla_) + QStringLiteral(" and county=") +
                           quoted(passCounty_) + extra);
    } catch (const core::DbError& e) {
        showError(e.message());
    }
}

// With no item chosen, the data is an empty list and value() yields empty strings. The county is
// looked up in cty without regard to case. The Import and filter buttons are enabled only when it
// is found.
void TForm17::ComboCTYChange() {
    const QStringList key = ui->ComboCTY->currentData().toStringList();
    passSigla_ = key.value(0);
    passCounty_ = key.value(1);
    // MY_PASS is filtered only once it is open; while it is being read, this only records the key.
    if (ADOPass->isActive()) setPassFilter(QString());
    core::DataSet& cty = core::Dm->cty;
    const bool found = cty.isActive() && cty.locate(QStringLiteral("sigla;county"), {passSigla_, passCounty_},
                                                    core::DataSet::CaseInsensitive);
    setSelectiveButtons(found);
    if (ui->ComboCTY->currentIndex() < 0) {
        inform(QStringLiteral("No more Counties to import!"));
        return;
    }
    if (!found) {
        core::MessageDlgCentered(QStringLiteral("County \"") + ui->ComboCTY->currentText() +
                                     QStringLiteral("\" is not in the database!"),
                                 core::mtWarning, {core::mbOK}, core::mbOK, 0, this);
        return;
    }
    // The lower grid is moved to the county's row, using cty's record number as the row.
    ui->DBGrid3->selectRow(cty.recNo());
    ui->DBGrid3->scrollTo(ui->DBGrid3->model()->index(cty.recNo(), 0), QAbstractItemView::PositionAtTop);
}

void TForm17::confClick() { setPassFilter(QStringLiteral(" and w='C'")); }

void TForm17::workClick() { setPassFilter(QStringLiteral(" and w='W'")); }

void TForm17::allClick() { setPassFilter(QString()); }

// Does nothing when MY_PASS is closed or has no current row. Any failure of the import is shown
// instead of thrown.
void TForm17::Button5Click() {
    if (!ADOPass->isActive() || ADOPass->recNo() < 0) return;
    const QString failure = failureOf([this] { importSelectedQso(); });
    if (!failure.isEmpty()) showError(failure);
}

// Compares the selected file QSO with the county's stored one and acts on decideSelectiveImport's
// choice. The method returns silently when the county is not in cty. It refuses a county whose QSL
// is fixed with no eQSL or LoTW, and it refuses a QSO equal to the stored one.
void TForm17::importSelectedQso() {
    core::DataSet& pass = *ADOPass;
    core::DataSet& cty = core::Dm->cty;
    if (!cty.locate(QStringLiteral("sigla;county"), {pass.text(QStringLiteral("sigla")), pass.text(QStringLiteral("county"))},
                    core::DataSet::CaseInsensitive))
        return;
    ui->DBGrid3->selectRow(cty.recNo());
    const auto stored = [&cty](const char* field) { return cty.text(QString::fromLatin1(field)).trimmed(); };
    if (stored("QSL_FIXED") == QLatin1String("S") && stored("EQSL").isEmpty() && stored("LOTW").isEmpty()) {
        inform(QStringLiteral("You have already stored a QSL for this county!"));
        return;
    }
    // The QSOs count as the same only when all eight fields match as raw text; the stored side is
    // not trimmed here.
    const bool same = std::all_of(kSameQsoFields.begin(), kSameQsoFields.end(), [&](const char* field) {
        return pass.text(QString::fromLatin1(field)) == cty.text(QString::fromLatin1(field));
    });
    if (same) {
        inform(QStringLiteral("You do not need to import the same QSO!"));
        return;
    }
    // Cleared so that Importa writes no QSLToFind line unless the decision names a kind.
    ConfirmKind.clear();
    const char newStatus =
        fileStatus(pass.text(QStringLiteral("w")), pass.text(QStringLiteral("EQSL")), pass.text(QStringLiteral("LOTW")));
    const SelectiveDecision decision =
        decideSelectiveImport(storedStatus(stored("w"), stored("EQSL"), stored("LOTW")), newStatus);
    const QString imported =
        QStringLiteral("QSO has been successfully imported!\r") + fileStatusText(newStatus) + QStringLiteral("\r");
    switch (decision.action) {
    case SelectiveDecision::Nothing: return;
    case SelectiveDecision::Refuse:
        inform(decision.message);
        // An empty prefix still offers to move on to the next county after a refusal.
        messIMPORT(QString());
        return;
    case SelectiveDecision::Ask:
        if (core::MessageDlgCentered(decision.message, core::mtInformation, {core::mbYes, core::mbNo}, core::mbNo, 0,
                                     this) != core::mrYes) {
            messIMPORT(QString());
            return;
        }
        // Answering Yes to the question imports exactly as a plain Import does.
        [[fallthrough]];
    case SelectiveDecision::Import:
        ConfirmKind = decision.ConfirmKind;
        Importa();
        messIMPORT(imported);
        return;
    }
}

// Writes the QSLToFind line when a kind is set, then copies the eleven imported fields from
// MY_PASS into the county's row in one edit.
void TForm17::Importa() {
    core::DataSet& pass = *ADOPass;
    core::DataSet& cty = core::Dm->cty;
    // The line goes to the list of cards first: when it cannot be written, the county
    // stays as it was, so the list never lacks a county the database holds.
    if (!ConfirmKind.isEmpty()) {
        const auto field = [&pass](const char* name) { return pass.text(QString::fromLatin1(name)); };
        const QslToFindEntry entry{field("call"), field("data"), field("mode"), field("band"),
                                   cty.text(QStringLiteral("sigla")), cty.text(QStringLiteral("county"))};
        putQslToFindLine(entry.sigla, entry.county, qslToFindText(entry, ConfirmKind));
    }
    cty.edit();
    try {
        for (const char* field : kImportedFields) cty.setValue(QString::fromLatin1(field), pass.value(QString::fromLatin1(field)));
        cty.post();
    } catch (...) {
        cty.cancel();
        throw;
    }
}

// At the last county, or when none is chosen, the method only informs the user. Otherwise it asks
// and, on Yes, moves to the next county. For example, with 3 counties at index 2, it reports that
// none are left.
void TForm17::messIMPORT(const QString& prefix) {
    const int index = ui->ComboCTY->currentIndex();
    if (index < 0 || index == ui->ComboCTY->count() - 1) {
        inform(prefix + QStringLiteral("No more Counties to import!"));
        return;
    }
    if (core::MessageDlgCentered(prefix + QStringLiteral("Do you want to import next County?"), core::mtConfirmation,
                                 {core::mbYes, core::mbNo}, core::mbNo, 0, this) != core::mrYes)
        return;
    ui->ComboCTY->setCurrentIndex(index + 1);
    ComboCTYChange();
}

// Offers a score update only when QSLToFind holds more than five lines. The selective import ends
// whatever the answer.
void TForm17::ButtDoneClick() {
    if (qslToFindLines().size() > 5 &&
        core::MessageDlgCentered(
            QStringLiteral("A file QSLToFind.txt has been created in the main directory with a list of all new QSOs.\r"
                           "Find the QSL and fix the QSO in Utility -> Modify, in order to avoid modification \r"
                           "in next ADIF importation\r\rDo you want to update your score now?"),
            core::mtConfirmation, {core::mbYes, core::mbNo}, core::mbNo, 0, mainWindow()) == core::mrYes)
        scoreUpdate();
    endSelectiveImport();
}

// Clearing the filter and sort first means the next open of MY_PASS starts unfiltered and
// unsorted.
void TForm17::closePassTable() {
    ADOPass->setFilter(QString());
    ADOPass->setSort(QString());
    ADOPass->close();
}

// Drops MY_PASS and returns the window to the step panel. A failure while dropping is shown, but
// the window is still reset.
void TForm17::endSelectiveImport() {
    ui->button4->setEnabled(true);
    const QString failure = failureOf([this] {
        closePassTable();
        dropPassTable(core::Dm->database());
        if (core::Dm->Qcty.isActive()) core::Dm->Qcty.requery();  // the counties imported show everywhere
    });
    if (!failure.isEmpty()) showError(failure);
    ui->ComboCTY->clear();
    ui->Panels->setCurrentWidget(ui->Panstep);
    ui->Button3->setEnabled(false);
    uncheckChoices({"SelectImp", "SelectNeed", "FilterYet"});
    // The read button stays disabled and the choices are unchecked, so another read needs the
    // steps to be taken again.
    setStep(3, false);
}

}  // namespace adif
