// The logging window's print panel: the report kind, the set of counties it prints,
// the MRC call search, Preview and Save as .TXT.
#include "connection/db_error.h"
#include "connection/db_words.h"
#include "widgets/functions.h"
#include "widgets/paste_rules.h"
#include "desktop/platform.h"
#include "logbook/logging_window.h"
#include "logbook/state_tabs.h"
#include "logbook/typing_filter.h"
#include "reports/mrc_cards.h"
#include "reports/print_panel.h"
#include "reports/report_commands.h"
#include "reportengine/report_preview.h"
#include "ui_logging_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace logbook {

using core::Dm;

namespace {

// The MRC call search's key rules: Enter and Escape act as keys of their own, letters,
// digits and "/" pass, anything else beeps.
class CallSearchKeys : public QObject {
public:
    // The QObject parent ties the filter's lifetime to the edit.
    CallSearchKeys(QLineEdit* edit, bool* skipCompletion) : QObject(edit), edit_(edit), skip_(skipCompletion) {
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        *skip_ = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter is consumed: it only moves the cursor to the end and beeps.
            edit_->end(false);
            core::beep();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            edit_->clear();
            core::beep();
            return true;
        }
        // Ctrl and Alt combinations pass through, so shortcuts such as copy and paste still work.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        const QString text = key->text();
        // Keys without printable text, such as arrows, go to the edit unchanged.
        if (text.isEmpty() || !text[0].isPrint()) return false;
        for (const QChar c : text) {
            const ushort u = c.unicode();
            // Any character other than an ASCII letter, a digit or "/" beeps and is dropped.
            if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '/')) {
                core::beep();
                return true;
            }
        }
        // Typed calls are capitals.
        if (text != text.toUpper()) {
            // Example: "k" is inserted as "K" and the original key is consumed. The insert still
            // emits textChanged.
            edit_->insert(text.toUpper());
            return true;
        }
        return false;
    }

private:
    QLineEdit* edit_;
    bool* skip_;
};

}  // namespace

void TForm3::setUpPrintPanel() {
    connect(ui->Reports1, &QAction::triggered, this, &TForm3::Reports1Click);
    connect(ui->SpeedPrint, &QAction::triggered, this, &TForm3::Reports1Click);
    // The tags 1 to 4 match reportKindTag and the cases in RupdClick.
    const std::pair<QRadioButton*, int> kinds[] = {{ui->Rlog, 1}, {ui->RMAP, 2}, {ui->Rupd, 3}, {ui->Rrmc, 4}};
    for (const auto& [radio, tag] : kinds) {
        radio->setProperty("Tag", tag);
        connect(radio, &QRadioButton::toggled, this, [this, tag = tag](bool on) {
            // toggled fires for the button leaving the check as well, so only the one being
            // checked acts.
            if (on) RupdClick(tag);
        });
    }
    for (QRadioButton* r : {ui->Radioall, ui->Radiowork, ui->Radioconf, ui->RadioNconf})
        connect(r, &QRadioButton::clicked, this, &TForm3::RadioworkClick);
    new CallSearchKeys(ui->Edit1, &SkipCompletion);
    new core::PasteRules(ui->Edit1, {isCallChar, true, 0});
    connect(ui->Edit1, &QLineEdit::textChanged, this, &TForm3::Edit1Change);
    connect(ui->CheckCompl, &QCheckBox::clicked, this, &TForm3::CheckComplClick);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    // A one-second single shot, started when a preview opens.
    Timer2->setSingleShot(true);
    Timer2->setInterval(1000);
}

int TForm3::reportKindTag() const {
    if (ui->Rlog->isChecked()) return 1;
    if (ui->RMAP->isChecked()) return 2;
    if (ui->Rupd->isChecked()) return 3;
    // 4 (MRC cards) is also the result when none of the first three is checked.
    return 4;
}

void TForm3::Reports1Click() {
    if (hooks.hideZipWindow) hooks.hideZipWindow();
    ui->Updateversion1->setEnabled(false);
    toolbarfalse();
    for (const char* name : {"SpeedImport", "ImportADIF1", "Utility1", "Help1", "SpeedCities"})
        setCommandEnabled(QString::fromLatin1(name), false);
    setWindowTitle(QStringLiteral("Preparing reports"));
    setHint(ui->endapp, QStringLiteral("Close this panel | Close Reports"));
    showPanel(ui->PanMOD);
    ui->PanelPRINT->show();
    ui->PanelMOD->hide();
    ui->Button2->setEnabled(true);
    Frame52->setModel(&Dm->Qcty);
    // The panel always starts from the log sheet, whatever another panel left in the grid.
    {
        // With signals blocked, RupdClick(1) runs exactly once: otherwise it would run twice when
        // Rlog was unchecked and once when it was already checked.
        const QSignalBlocker block(ui->Rlog);
        ui->Rlog->setChecked(true);
    }
    RupdClick(1);
    Frame52->setActiveIndex(0);
    Frame52->highlightActive();
}

void TForm3::RupdClick(int tag) {
    ui->Button2->setEnabled(false);
    core::DataSet& q = Dm->Qcty;
    // Each kind starts unfiltered. Only the MRC case filters again, to worked counties.
    q.setFilter(QString());
    ui->Panel1->hide();
    ui->GroupBox6->hide();
    const auto showPage = [this](const char* name) {
        Frame52->setActiveIndex(tabIndexOf(QString::fromLatin1(name)));
        framePageChange(Frame52);
        Dm->Qcty.setSort(QStringLiteral("county"));
    };
    switch (tag) {
    case 1:
        showPage("states");
        ui->Withcall->setChecked(true);
        ui->Radioall->setChecked(true);
        // The log sheet's Panel9 is 230 wide with GroupBox3 hidden. The county list shows
        // GroupBox3 at 357.
        ui->Panel9->resize(230, ui->Panel9->height());
        ui->GroupBox3->hide();
        ui->Panel9->show();
        ui->Button2->setEnabled(true);
        ui->labTIPOcty->show();
        break;
    case 2:
        // The status options are hidden here: none of them may narrow the maps' lists.
        ui->Radioall->setChecked(true);
        showPage("AL");
        ui->labTIPOcty->hide();
        ui->Panel9->hide();
        break;
    case 3:
        showPage("states");
        ui->Withcall->setChecked(true);
        ui->Radioall->setChecked(true);
        ui->Panel9->resize(357, ui->Panel9->height());
        ui->GroupBox3->show();
        ui->Panel9->show();
        ui->labTIPOcty->show();
        break;
    default:
        ui->Radioall->setChecked(true);  // hidden: the cards' calls are not narrowed by it
        ui->GroupBox6->show();
        ui->A4left->setChecked(true);
        showPage("states");
        // MRC cards are only for worked counties, listed by call so the search reads in order.
        q.setFilter(QStringLiteral("w='W'"));
        q.setSort(QStringLiteral("call"));
        ui->labTIPOcty->hide();
        ui->Panel9->hide();
        ui->Label23->hide();
        ui->Panel1->show();
        ui->Edit1->clear();
        ui->Edit1->setFocus();
        break;
    }
    Frame52->highlightActive();
}

void TForm3::Frame52PAGEC1Change() {
    Frame52->highlightActive();
    // Every tab change requeries the counties for the new state before the panel-specific steps.
    RadioworkClick();
    if (ui->PanelMOD->isVisible()) {
        const QSignalBlocker block(ui->Edicty1);
        clearModifyFields();
        ui->Checkfix2->setChecked(false);
        Dm->Qcty.setSort(QStringLiteral("county"));
        ui->Edicty1->setFocus();
    }
    if (ui->Panel1->isVisible()) {
        // The call search holds on every tab.
        filterMrcCalls();
        // Call order is restored after the filter, since the MRC list reads by call.
        Dm->Qcty.setSort(QStringLiteral("call"));
    }
}

static reports::StatusFilter statusOf(const Ui::TForm3& ui) {
    if (ui.Radiowork->isChecked()) return reports::StatusFilter::Worked;
    if (ui.Radioconf->isChecked()) return reports::StatusFilter::Confirmed;
    if (ui.RadioNconf->isChecked()) return reports::StatusFilter::NotConfirmed;
    // All is also the result when none of the three is checked.
    return reports::StatusFilter::All;
}

void TForm3::RadioworkClick() {
    const QString code = Frame52->activeStateCode();
    const reports::StatusFilter status = statusOf(*ui);
    // Whether the modify panel is visible is passed to the query as well.
    const reports::SqlText query = reports::countySetQuery(code, status, ui->PanelMOD->isVisible());
    try {
        requeryQcty(query.sql, query.values);
    } catch (const core::DbError& e) {
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the counties were not read")));
        // A failed query warns and leaves the count line as it was.
        return;
    }
    ui->labTIPOcty->setText(reports::countLineText(code.isEmpty(), Frame52->activeCaption(), status, Dm->Qcty.recordCount()));
}

void TForm3::Edit1Change() {
    if (!ui->Edit1->text().trimmed().isEmpty() && ui->CheckCompl->isChecked()) {
        // SkipCompletion is false only right after a typed key other than Backspace or Delete, so
        // programmatic changes and deletions are not completed.
        if (!SkipCompletion && isActiveWindow()) {
            QString found;
            core::AutoCompleteLookup(CallList, ui->Edit1->text(), 0, false, found);
            if (!found.isEmpty()) {
                SkipCompletion = true;
                const int typedLength = ui->Edit1->text().size();
                const QSignalBlocker block(ui->Edit1);
                // Example: typed "W1A" with "W1AW" found gives the text "W1AW" with the last
                // character selected, so the next key replaces the completed tail.
                ui->Edit1->setText(found);
                ui->Edit1->setSelection(typedLength, found.size() - typedLength);
            }
        }
        // Set even without a completion, so no completion is attempted until the next key press
        // resets it.
        SkipCompletion = true;
    }
    filterMrcCalls();
}

// Narrows Qcty to the worked counties whose call begins with the search text.
void TForm3::filterMrcCalls() {
    ui->Label23->hide();
    core::DataSet& q = Dm->Qcty;
    if (ui->Edit1->text().trimmed().isEmpty()) {
        q.setFilter(QStringLiteral("w='W'"));
        return;
    }
    QString quoted = ui->Edit1->text().trimmed();
    // Single quotes are doubled inside the filter literal. Example: "W1A" gives "w='W'and call
    // like 'W1A*'".
    quoted.replace('\'', QLatin1String("''"));
    q.setFilter(QStringLiteral("w='W'and call like '") + quoted + QStringLiteral("*'"));
    if (q.isEmpty()) {
        // The message differs on the all-states tab because there the call can only be missing
        // from the database.
        ui->Label23->setText(Frame52->allStatesActive() ? QStringLiteral("Typing error or call not in the database")
                                                        : QStringLiteral("Typing error, call not in this State or not in the database"));
        ui->Label23->show();
    }
}

void TForm3::CheckComplClick() {
    // Switching completion keeps only the first two characters and clears SkipCompletion so the
    // next key can complete again.
    const QString head = ui->Edit1->text().left(2);
    ui->Edit1->clear();
    ui->Edit1->setText(head);
    ui->Edit1->end(false);
    ui->Edit1->setFocus();
    SkipCompletion = false;
}

// What the reports print: the chosen tab and options, the station and its scores.
reports::ReportChoice TForm3::reportChoice() const {
    reports::ReportChoice choice;
    choice.stateCode = Frame52->activeStateCode();
    choice.stateCaption = Frame52->activeCaption();
    choice.status = statusOf(*ui);
    choice.withCalls = ui->Withcall->isChecked();
    choice.lotwValid = ui->LOTWvalid1->isChecked();
    // Can throw DbError, which each caller catches.
    reports::readStationAndScores(core::TDm::kCounty, choice);
    return choice;
}

void TForm3::Button1Click() {
    const int kind = reportKindTag();
    if (kind == 4) {
        previewMrcCards();
        return;
    }
    // The grid's query is moved to its first row before the report reads the choices.
    Dm->Qcty.first();
    reports::ReportChoice choice;
    try {
        choice = reportChoice();
    } catch (const core::DbError& e) {
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the report was not made")));
        return;
    }
    Timer1->stop();
    Timer2->start();
    // Tags 1 to 3 map in order to log sheet, maps and county list, through kind - 1.
    const reports::ReportKind kinds[] = {reports::ReportKind::LogSheet, reports::ReportKind::Maps, reports::ReportKind::CountyList};
    reports::previewReport(kinds[kind - 1], choice, core::TDm::kCounty, this, [this] {
        startClock();
        // The callback restarts the clock and requeries the tab, because the preview may have
        // moved Qcty.
        Frame52PAGEC1Change();
    });
    if (!Dm->Qcty.isEmpty()) Dm->Qcty.first();
}

// The MRC cards of the worked counties whose call the search names.
void TForm3::previewMrcCards() {
    core::DataSet& q = Dm->Qcty;
    if (ui->Edit1->text().trimmed().isEmpty()) {
        // Cards need the search text: an empty search would select every worked call.
        warn(QStringLiteral("Write the call until it is unique in the grid!"));
        ui->Edit1->setFocus();
        return;
    }
    if (q.isEmpty()) {
        warn(QStringLiteral("No calls selected in the grid!"));
        ui->Edit1->setFocus();
        return;
    }
    QStringList calls;
    // Collects the call of every row the search left, which also moves Qcty to its end before the
    // q.first() below.
    for (q.first(); !q.eof(); q.next()) calls << q.text(QStringLiteral("call"));
    const QStringList differing = reports::mrcDifferingCalls(calls);
    if (!differing.isEmpty() &&
        core::showMessageDialog(reports::mrcDifferingCallsQuestion(reports::mrcBaseCall(calls.first()), differing), core::mtWarning,
                                {core::mbYes, core::mbNo}, core::mbNo, 0, this) != core::mrYes) {
        // Refusing keeps the search text, with the cursor at its end, for a longer call.
        ui->Edit1->end(false);
        return;
    }
    reports::MrcChoice choice;
    choice.search = ui->Edit1->text().trimmed();
    choice.stateCode = Frame52->activeStateCode();
    try {
        reports::readMrcStation(core::TDm::kCounty, choice);
    } catch (const core::DbError& e) {
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the cards were not made")));
        return;
    }
    q.first();
    Timer1->stop();
    Timer2->start();
    const reports::MrcPosition position = ui->A4left->isChecked()    ? reports::MrcPosition::HorizontalLeft
                                          : ui->A4Vleft->isChecked()  ? reports::MrcPosition::Vertical
                                          : ui->A4right->isChecked()  ? reports::MrcPosition::HorizontalRight
                                                                      : reports::MrcPosition::Bitmap;
    reports::previewMrcCards(position, choice, core::TDm::kCounty, this, [this] { startClock(); });
    ui->Edit1->clear();
    if (!q.isEmpty()) q.first();
}

void TForm3::Button2Click() {
    // Disabled while the file is written, so a second click cannot start a second export, and
    // enabled again at the end whatever happens.
    ui->Button2->setEnabled(false);
    try {
        const reports::ReportChoice choice = reportChoice();
        // Only the log sheet has a text export. For the other kinds the button only refreshes the
        // grid.
        if (ui->Rlog->isChecked())
            reports::exportLogSheetText(choice, core::TDm::kCounty, this, [](const QString& folder) { core::OpenDocument(folder); });
    } catch (const core::DbError& e) {
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the text file was not written")));
    }
    // The was filter is cleared after the export, whether it succeeded or not.
    Dm->was.setFilter(QString());
    // On the all-states tab the county list is requeried afterwards.
    if (Frame52->allStatesActive()) RadioworkClick();
    if (!Dm->Qcty.isEmpty()) Dm->Qcty.first();
    ui->Button2->setEnabled(true);
}

}  // namespace logbook
