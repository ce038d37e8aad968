// The logging window's awards panel: claiming a level, taking a claim back, numbering
// an issued level, the certificate call and name, and the application forms.
#include "countydb/date_time_format.h"
#include "connection/db_error.h"
#include "connection/db_words.h"
#include "widgets/grid_columns.h"
#include "desktop/platform.h"
#include "widgets/message_dialog.h"
#include "logbook/logging_window.h"
#include "logbook/state_tabs.h"
#include "ui_logging_window.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <array>

namespace logbook {

using core::Dm;

namespace {

// Matches the levels with no number, the ones the Un-issued Awards list shows. A claim writes
// "Claimed" into number, which takes the level out of the filtered list; taking the claim back
// writes an empty string, which brings it back.
const QString kAwardFilter = QStringLiteral("number='' or number=null");
// The seven levels. Each print button's object name is its level with the dash dropped and
// lower-cased, so "USA-500" is found as "usa500", and the same rewrite is repeated wherever the
// buttons are looked up.
const char* const kLevels[] = {"USA-500", "USA-1000", "USA-1500", "USA-2000", "USA-2500", "USA-3000", "USA-3077"};
// Where applications are sent, shown before an application form is printed: the
// custodian's name, call and address change with the award's rules, so the user is
// sent to them for those.
const char* const kCustodianAddress[] = {"Custodian's name and call: see the award's current rules",
                                         "USA-CA Custodian",
                                         "Postal address: see the award's current rules"};

// Creates a child widget owned by its parent and names it. The panel's handlers find their widgets
// again by object name with findChild rather than keeping pointers, so a name that matches no
// child gives null there.
template <class T>
T* make(QWidget* parent, const char* name, const QRect& geometry) {
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(geometry);
    return w;
}

// A flat push button; the tooltip is set only when a hint is given.
QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& geometry, const QString& hint = {}) {
    auto* b = make<QPushButton>(parent, name, geometry);
    b->setText(text);
    b->setFlat(true);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

}  // namespace

// Builds the awards panel on ui->PanAw; the object names given here are what every later handler
// in this file looks the widgets up by.
void TForm3::setUpAwardPanel() {
    QWidget* p = ui->PanAw;
    p->setStyleSheet(QStringLiteral("#PanAw { background: #DBDBDB; }"));
    const auto label = [](QWidget* parent, const char* name, const QString& text, const QRect& g, const char* style = nullptr) {
        auto* l = make<QLabel>(parent, name, g);
        l->setText(text);
        if (style) l->setStyleSheet(QString::fromLatin1(style));
        return l;
    };
    // Button3 and Edit13 belong together: the edit lies exactly over the DBText25 label and is
    // hidden by ClaimAwards1Click until Button3Click shows it. Edit14 lies over DBText27 in the
    // same way for Button4.
    button(p, "Button3", QStringLiteral("Call Change"), {10, 10, 100, 26}, QStringLiteral(" Click to enter the Call you like to appear on the award "));
    label(p, "DBText25", {}, {120, 10, 160, 26}, "QLabel { color: #0000FF; font-weight: bold; }");
    auto* edit13 = make<QLineEdit>(p, "Edit13", {120, 10, 160, 26});
    edit13->setMaxLength(16);
    label(p, "LabelName", QStringLiteral("Name"), {10, 42, 100, 26});
    label(p, "DBText26", {}, {120, 42, 300, 26});
    button(p, "Button4", QStringLiteral("Certif.Name"), {10, 74, 100, 26}, QStringLiteral(" Click to enter the name you like to appear on the award "));
    label(p, "DBText27", {}, {120, 74, 300, 26}, "QLabel { color: #0000FF; font-weight: bold; }");
    auto* edit14 = make<QLineEdit>(p, "Edit14", {120, 74, 300, 26});
    edit14->setMaxLength(40);
    button(p, "SpeedButton8", QStringLiteral("Save"), {430, 42, 70, 26});
    // Upper-cases the text as the user types and puts the cursor back where it was; textEdited
    // comes only from user edits, so the setText inside does not run this handler again.
    for (QLineEdit* e : {edit13, edit14})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });

    auto* box4 = make<QGroupBox>(p, "GroupBox4", {10, 110, 330, 280});
    box4->setTitle(QStringLiteral("Un-issued Awards"));
    box4->setToolTip(QStringLiteral(" Click to enter the callsign for the award "));
    // Room for the seven levels at 30 pixels a row, plus the header.
    auto* grid = make<QTableView>(box4, "DBCtrlGrid1", {8, 22, 314, 7 * 30 + 26});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(30);
    grid->setStyleSheet(QStringLiteral("QTableView { color: #800000; font-weight: bold; selection-background-color: #800000; }"
                                       "QTableView:disabled { color: #A0A0A0; selection-background-color: #A0A0A0; }"));
    // Each column is given as field, title and width.
    core::showInGrid(grid, &Dm->award, {{"award", "Award", 84}, {"CTYREQ", "C.ties required", 100}, {"STREQ", "States required", 100}});
    // The data set's current record follows the clicked row, so Button3Click, Button4Click and a
    // claim read that level.
    connect(grid, &QTableView::clicked, this, [this](const QModelIndex& index) { Dm->award.setRecNo(index.row()); });
    connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // The row is set first, so the claim applies to the double-clicked level rather than to
        // the one that was current before.
        Dm->award.setRecNo(index.row());
        DBCtrlGrid1DblClick();
    });

    auto* box5 = make<QGroupBox>(p, "GroupBox5", {350, 110, 272, 280});
    // Row 0 holds the TYPE, Number and DATE headings that ClaimAwards1Click writes, so levels
    // start at row 1; ClaimAwards1Click grows the row count when needed.
    auto* awards = make<QTableWidget>(box5, "StringGrid1", {8, 22, 256, 250});
    awards->setColumnCount(3);
    awards->setRowCount(10);
    awards->setColumnWidth(0, 94);
    awards->setColumnWidth(1, 58);
    awards->setColumnWidth(2, 78);
    awards->verticalHeader()->hide();
    awards->horizontalHeader()->hide();
    awards->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid is rebuilt after a claim is taken back, so the second click of a double click
    // would land on another level: only a single click takes a claim back.
    connect(awards, &QTableWidget::cellClicked, this, [this, takenBack = QElapsedTimer()](int row, int column) mutable {
        // Clicks are dropped for one double-click interval after a claim is taken back. The timer
        // starts only when StringGrid1SelectCell reports a claim taken back, so other clicks are
        // never dropped.
        if (takenBack.isValid() && takenBack.elapsed() < QApplication::doubleClickInterval()) return;
        if (StringGrid1SelectCell(column, row)) takenBack.start();
    });

    button(p, "SpeedCL", QStringLiteral("Claim     "), {632, 120, 110, 26}, QStringLiteral("Double Click on Unissued Awards to claim"));
    button(p, "SpeedUNC", QStringLiteral("Unclaim"), {632, 150, 110, 26}, QStringLiteral("Click on Awards to unclaim"));
    button(p, "SpeedButton9", QString::fromUtf8("Award N\u00b0"), {632, 180, 110, 26}, QStringLiteral("Write the Award number"));
    button(p, "Speedpr", QStringLiteral("Print Application Form"), {632, 210, 150, 26});
    auto* panel10 = make<QFrame>(p, "Panel10", {350, 395, 380, 60});
    panel10->setFrameShape(QFrame::Panel);
    auto* combo = make<QComboBox>(panel10, "ComboN", {8, 8, 110, 24});
    combo->setEditable(true);
    label(panel10, "LabelNumber", QStringLiteral("Number"), {125, 8, 55, 24});
    auto* edit2 = make<QLineEdit>(panel10, "Edit2", {180, 8, 120, 24});
    edit2->setMaxLength(16);
    edit2->setToolTip(QStringLiteral("Leave it blank to unnumber the award"));
    connect(edit2, &QLineEdit::textEdited, edit2, [edit2](const QString& t) {
        const int pos = edit2->cursorPosition();
        edit2->setText(t.toUpper());
        edit2->setCursorPosition(pos);
    });
    button(panel10, "Button6", QStringLiteral("Save"), {305, 8, 65, 24});
    // Print buttons for the seven levels along the bottom, 100 pixels apart (x = 10 for USA-500 up
    // to 610 for USA-3077). ClaimAwards1Click hides them until SpeedprClick shows those of the
    // levels in the Awards list.
    for (int i = 0; i < 7; ++i) {
        const QString level = QString::fromLatin1(kLevels[i]);
        // The temporary Latin-1 name lasts until the end of this statement, and make copies it
        // into the object name.
        QPushButton* b = button(p, QString(level).replace('-', "").toLower().toLatin1().constData(), level, {10 + i * 100, 460, 95, 26},
                                QStringLiteral("Print application form for ") + level);
        connect(b, &QPushButton::clicked, this, [this, level] { usa500Click(level); });
    }

    // The menu command and the toolbar action both open the panel.
    connect(ui->ClaimAwards1, &QAction::triggered, this, &TForm3::ClaimAwards1Click);
    connect(ui->SpeedAward, &QAction::triggered, this, &TForm3::ClaimAwards1Click);
    connect(ui->PrintApplicationForm1, &QAction::triggered, this, &TForm3::PrintApplicationForm1Click);
    // Claim and Unclaim only explain what to do: a claim is a double click in the Un-issued list,
    // and taking a claim back is a click in the Awards list.
    connect(findChild<QPushButton*>(QStringLiteral("SpeedCL")), &QPushButton::clicked, this, [this] {
        core::showMessageDialog(QStringLiteral("In order to claim awards, doubleclick on the award you want to claim,") + '\r' +
                                    QStringLiteral("in the Un-issued Awards box."),
                                core::mtInformation, {core::mbOK}, core::mbOK, 0, this);
    });
    connect(findChild<QPushButton*>(QStringLiteral("SpeedUNC")), &QPushButton::clicked, this, [this] {
        core::showMessageDialog(QStringLiteral("In order to unclaim awards, click on the award you want to unclaim,") + '\r' +
                                    QStringLiteral("in the Awards box.") + '\r' + QStringLiteral("Awards with a number have been fixed."),
                                core::mtInformation, {core::mbOK}, core::mbOK, 0, this);
    });
    connect(findChild<QPushButton*>(QStringLiteral("SpeedButton9")), &QPushButton::clicked, this, &TForm3::SpeedButton9Click);
    // While numbering, the chosen entry moves the data set onto that level.
    connect(combo, &QComboBox::currentTextChanged, this, &TForm3::ComboNChange);
    connect(findChild<QPushButton*>(QStringLiteral("Button6")), &QPushButton::clicked, this, &TForm3::Button6Click);
    connect(findChild<QPushButton*>(QStringLiteral("Button3")), &QPushButton::clicked, this, &TForm3::Button3Click);
    connect(findChild<QPushButton*>(QStringLiteral("Button4")), &QPushButton::clicked, this, &TForm3::Button4Click);
    connect(findChild<QPushButton*>(QStringLiteral("SpeedButton8")), &QPushButton::clicked, this, &TForm3::SpeedButton8Click);
    connect(findChild<QPushButton*>(QStringLiteral("Speedpr")), &QPushButton::clicked, this, &TForm3::SpeedprClick);
    // The certificate texts follow the level chosen in the list.
    connect(&Dm->award, &core::DataSet::afterScroll, this, [this] {
        // An empty data set blanks both labels rather than reading a field.
        findChild<QLabel*>(QStringLiteral("DBText25"))->setText(Dm->award.isEmpty() ? QString() : Dm->award.text(QStringLiteral("call")));
        findChild<QLabel*>(QStringLiteral("DBText27"))->setText(Dm->award.isEmpty() ? QString() : Dm->award.text(QStringLiteral("name")));
    });
}

// Opens the panel and rebuilds it from the table. Every change made on the panel ends by calling
// this again, which is how both lists, the total and the hidden controls are brought back in line.
void TForm3::ClaimAwards1Click() {
    if (hooks.hideZipWindow) hooks.hideZipWindow();
    // Updating, importing, the cities window, help and the toolbar are switched off while the
    // panel is open.
    ui->Updateversion1->setEnabled(false);
    toolbarfalse();
    for (const char* name : {"SpeedImport", "ImportADIF1", "Utility1", "SpeedCities", "Help1"})
        setCommandEnabled(QString::fromLatin1(name), false);
    // The call and name edits, the numbering frame, Save and the print buttons start hidden.
    // Clearing the opened-edit levels makes a later Save write nothing until an edit is opened
    // again.
    for (const char* name : {"Edit13", "Edit14", "Panel10", "SpeedButton8"}) findChild<QWidget*>(QString::fromLatin1(name))->hide();
    for (const char* level : kLevels)
        findChild<QPushButton*>(QString::fromLatin1(level).replace('-', "").toLower())->hide();
    callEditLevel_.clear();
    nameEditLevel_.clear();
    // SpeedButton9Click disables this list while numbering; it is turned back on here.
    findChild<QTableView*>(QStringLiteral("DBCtrlGrid1"))->setEnabled(true);
    setWindowTitle(QStringLiteral("Claim Awards"));
    setHint(ui->endapp, QStringLiteral("Close this panel | Close Claim awards"));
    showPanel(ui->PanAw);

    auto* grid = findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
    grid->clearContents();
    const char* const header[] = {"TYPE", "Number", "DATE"};
    core::DataSet& award = Dm->award;
    try {
        // The whole table is read with the filter off, so the Awards grid lists every level that
        // has a number, whether "Claimed" or issued.
        award.requery();
        award.setFiltered(false);
        std::vector<std::array<QString, 3>> rows;
        for (award.first(); !award.eof(); award.next()) {
            if (award.text(QStringLiteral("number")).isEmpty()) continue;
            // Only the first 10 characters of data are read as an ISO date; an empty or unreadable
            // date leaves the DATE cell blank.
            const QDate d = QDate::fromString(award.text(QStringLiteral("data")).left(10), Qt::ISODate);
            rows.push_back({award.text(QStringLiteral("award")), award.text(QStringLiteral("number")), d.isValid() ? core::dateText(d) : QString()});
        }
        // One row for the headings plus one per level, never fewer than 10: three levels give 10
        // rows, and twelve would give 13.
        grid->setRowCount(std::max<int>(10, static_cast<int>(rows.size()) + 1));
        for (int c = 0; c < 3; ++c) grid->setItem(0, c, new QTableWidgetItem(QString::fromLatin1(header[c])));
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 3; ++c) grid->setItem(static_cast<int>(r) + 1, c, new QTableWidgetItem(rows[r][c]));
        core::fitColumnsToContents(grid);
        // The list goes back to the un-issued levels. The total is the seven levels less those
        // still un-issued, so two left give "Total 5".
        award.setFilter(kAwardFilter);
        award.setFiltered(true);
        award.first();
        findChild<QGroupBox*>(QStringLiteral("GroupBox5"))
            ->setTitle(QStringLiteral("Awards   ***   Total  ") + QString::number(7 - award.recordCount()));
        // The name shown is the Name field of the first info record.
        Dm->info.first();
        findChild<QLabel*>(QStringLiteral("DBText26"))->setText(Dm->info.text(QStringLiteral("Name")));
    } catch (const core::DbError& e) {
        award.setFiltered(true);
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the awards were not read")));
    }
    findChild<QTableView*>(QStringLiteral("DBCtrlGrid1"))->setFocus();
}

// Claims the current level: number becomes "Claimed" and data becomes today's local date as ISO
// text. This drops the level from the filtered list, and after the rebuild it appears in the
// Awards grid.
void TForm3::DBCtrlGrid1DblClick() {
    core::DataSet& award = Dm->award;
    // Only a level not yet issued is claimed: an issued number is never overwritten.
    if (award.isEmpty() || !award.text(QStringLiteral("number")).isEmpty()) return;
    try {
        award.edit();
        award.setValue(QStringLiteral("number"), QStringLiteral("Claimed"));
        award.setValue(QStringLiteral("data"), core::clock().localNow().date().toString(Qt::ISODate));
        award.post();
    } catch (const core::DbError& e) {
        // A failed post is cancelled so the record leaves edit mode; the panel is rebuilt either
        // way.
        award.cancel();
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the award was not changed")));
    }
    ClaimAwards1Click();
}

// Takes a claim back from the Awards grid; note that the column comes first. Returns true whenever
// the clicked cell was a claimed level, even if the record was not found or not saved, and that is
// what starts the double-click guard.
bool TForm3::StringGrid1SelectCell(int column, int row) {
    auto* grid = findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
    const auto cell = [grid](int r, int c) { return grid->item(r, c) ? grid->item(r, c)->text() : QString(); };
    // Only the type cell of a data row whose Number reads "Claimed" counts. The heading row,
    // Number and DATE cells, and issued levels are all refused, and a neighbour past the last
    // column reads empty.
    if (row < 1 || !cell(row, column).startsWith(QLatin1String("USA")) || cell(row, column + 1) != QLatin1String("Claimed")) return false;
    core::DataSet& award = Dm->award;
    try {
        // The claimed level lies outside the filter, so it is looked for with the filter off.
        award.setFiltered(false);
        award.first();
        if (award.locate(QStringLiteral("award"), {cell(row, column)})) {
            award.edit();
            // number becomes an empty string (not null) and data becomes null, so the level
            // matches kAwardFilter again and goes back to the Un-issued list.
            award.setValue(QStringLiteral("number"), QString(QLatin1String("")));
            award.setValue(QStringLiteral("data"), QVariant());
            award.post();
        }
    } catch (const core::DbError& e) {
        award.cancel();
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the award was not changed")));
    }
    grid->clearContents();
    // SpeedButton9Click may have disabled these buttons.
    for (const char* name : {"SpeedCL", "SpeedUNC", "Speedpr"}) findChild<QWidget*>(QString::fromLatin1(name))->setEnabled(true);
    award.setFiltered(true);
    ClaimAwards1Click();
    return true;
}

// Opens the numbering frame. The level list comes from rows 1 to 7 of the Awards grid and stops at
// the first empty type cell, so only claimed or numbered levels can be numbered.
void TForm3::SpeedButton9Click() {
    auto* combo = findChild<QComboBox*>(QStringLiteral("ComboN"));
    auto* grid = findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
    QStringList levels;
    for (int r = 1; r <= 7; ++r) {
        const QString name = grid->item(r, 0) ? grid->item(r, 0)->text() : QString();
        if (name.isEmpty()) break;
        levels << name;
    }
    if (levels.isEmpty()) {
        core::showMessageDialog(QStringLiteral("You must claim an award, before number it!"), core::mtInformation, {core::mbOK}, core::mbOK, 0, this);
        return;
    }
    // Button6Click turns these back on.
    for (const char* name : {"SpeedCL", "SpeedUNC", "Speedpr"}) findChild<QWidget*>(QString::fromLatin1(name))->setEnabled(false);
    // The list shows every level while the filter is off: no claim from it meanwhile.
    findChild<QTableView*>(QStringLiteral("DBCtrlGrid1"))->setEnabled(false);
    // The filter is off so that ComboNChange and Button6Click can find a claimed or numbered
    // level, which the filter hides.
    Dm->award.setFiltered(false);
    {
        // Signals are held while the list is refilled, so ComboNChange does not move the data set.
        // The entry starts empty, so no level is chosen until the user picks one.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(levels);
        combo->setCurrentIndex(-1);
        combo->clearEditText();
    }
    findChild<QLineEdit*>(QStringLiteral("Edit2"))->clear();
    findChild<QWidget*>(QStringLiteral("Panel10"))->show();
    combo->setFocus();
}

// Moves the data set to the level named in the entry; because the entry is editable, typed text
// that names no level finds nothing.
void TForm3::ComboNChange() {
    Dm->award.setFiltered(false);
    Dm->award.locate(QStringLiteral("award"), {findChild<QComboBox*>(QStringLiteral("ComboN"))->currentText()});
}

void TForm3::Button6Click() {
    auto* combo = findChild<QComboBox*>(QStringLiteral("ComboN"));
    const QString level = combo->currentText();
    // Only a level of the list (one claimed or numbered) is numbered.
    if (level.isEmpty() || combo->findText(level, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        core::showMessageDialog(QStringLiteral("You must select an award!"), core::mtInformation, {core::mbOK}, core::mbOK, 0, this);
        combo->setFocus();
        return;
    }
    // Leading and trailing spaces are dropped; an empty number means taking the number away.
    const QString number = findChild<QLineEdit*>(QStringLiteral("Edit2"))->text().trimmed();
    const QString question = number.isEmpty()
                                 ? QStringLiteral("You are going to delete the number the award ") + level + QStringLiteral(". Are you sure?")
                                 : QStringLiteral("You are going to number the award ") + level + QStringLiteral(" with ") + number +
                                       QStringLiteral(". Are you sure?");
    // Nothing is written unless the user answers Yes.
    if (core::showMessageDialog(question, core::mtConfirmation, {core::mbYes, core::mbNo}, core::mbYes, 0, this) == core::mrYes) {
        core::DataSet& award = Dm->award;
        try {
            // The number goes to the level named in the entry, whatever row the list stands on.
            award.setFiltered(false);
            if (award.locate(QStringLiteral("award"), {level})) {
                award.edit();
                // Taking the number away stores "Claimed", so the level stays claimed rather than
                // going back to the Un-issued list.
                award.setValue(QStringLiteral("number"), number.isEmpty() ? QStringLiteral("Claimed") : number);
                award.post();
            }
        } catch (const core::DbError& e) {
            award.cancel();
            warnOnce(core::dbErrorInWords(e, QStringLiteral("the award was not changed")));
        }
    }
    // Whatever the answer, the buttons come back, and the rebuild hides the frame and turns the
    // Un-issued list on again.
    for (const char* name : {"SpeedCL", "SpeedUNC", "Speedpr"}) findChild<QWidget*>(QString::fromLatin1(name))->setEnabled(true);
    ClaimAwards1Click();
}

// Shows the call edit over its label, filled with the current level's call, and remembers that
// level in callEditLevel_ so SpeedButton8Click saves to it even if the list moves. An empty data
// set remembers no level, and Save then skips this edit.
void TForm3::Button3Click() {
    auto* edit = findChild<QLineEdit*>(QStringLiteral("Edit13"));
    findChild<QWidget*>(QStringLiteral("SpeedButton8"))->show();
    edit->setText(Dm->award.isEmpty() ? QString() : Dm->award.text(QStringLiteral("call")));
    edit->show();
    edit->setFocus();
    callEditLevel_ = Dm->award.isEmpty() ? QString() : Dm->award.text(QStringLiteral("award"));
}

// Works as Button3Click does, for the certificate name and nameEditLevel_.
void TForm3::Button4Click() {
    auto* edit = findChild<QLineEdit*>(QStringLiteral("Edit14"));
    findChild<QWidget*>(QStringLiteral("SpeedButton8"))->show();
    edit->setText(Dm->award.isEmpty() ? QString() : Dm->award.text(QStringLiteral("name")));
    edit->show();
    edit->setFocus();
    nameEditLevel_ = Dm->award.isEmpty() ? QString() : Dm->award.text(QStringLiteral("award"));
}

void TForm3::SpeedButton8Click() {
    // Each edit writes to the level it was opened for, whatever level the list stands on now.
    core::DataSet& award = Dm->award;
    const QString current = award.isEmpty() ? QString() : award.text(QStringLiteral("award"));
    // The current level and the filter state are kept so the list can be put back where it was
    // after the writes.
    const bool wasFiltered = award.filtered();
    struct OpenedEdit {
        // A reference to the member, read when the loop runs.
        const QString& level;
        const char* edit;
        const char* field;
    };
    const OpenedEdit edits[] = {{callEditLevel_, "Edit13", "call"}, {nameEditLevel_, "Edit14", "name"}};
    try {
        // The filter is off so that a level it hides can still be located.
        award.setFiltered(false);
        for (const OpenedEdit& e : edits) {
            // An edit not opened since the last Save, or a level no longer found, is skipped; when
            // both edits were opened, both are written, the call first.
            if (e.level.isEmpty() || !award.locate(QStringLiteral("award"), {e.level})) continue;
            award.edit();
            award.setValue(QString::fromLatin1(e.field), findChild<QLineEdit*>(QString::fromLatin1(e.edit))->text());
            award.post();
        }
    } catch (const core::DbError& e) {
        // A failure on the call's post leaves the name unwritten; a failure on the name's post
        // leaves the call already saved.
        award.cancel();
        warnOnce(core::dbErrorInWords(e, QStringLiteral("the award was not changed")));
    }
    // With the filter put back, the list returns to the remembered level, if there is one.
    award.setFiltered(wasFiltered);
    if (!current.isEmpty()) award.locate(QStringLiteral("award"), {current});
    callEditLevel_.clear();
    nameEditLevel_.clear();
    for (const char* name : {"SpeedButton8", "Edit13", "Edit14"}) findChild<QWidget*>(QString::fromLatin1(name))->hide();
    // Emitted here so the two labels show the saved texts even if the locate did not move the
    // record.
    emit award.afterScroll();
}

// Hides every print button, then shows the one for each level listed in rows 1 to 7 of the Awards
// grid, finding it by the same name rewrite used for kLevels. With no level listed, it says so.
void TForm3::SpeedprClick() {
    for (const char* level : kLevels) findChild<QPushButton*>(QString::fromLatin1(level).replace('-', "").toLower())->hide();
    auto* grid = findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
    bool any = false;
    for (int r = 1; r <= 7 && r < grid->rowCount(); ++r) {
        const QString name = grid->item(r, 0) ? grid->item(r, 0)->text() : QString();
        if (!name.startsWith(QLatin1String("USA"))) continue;
        any = true;
        if (auto* b = findChild<QPushButton*>(QString(name).replace('-', "").toLower())) b->show();
    }
    if (!any) core::showMessageDialog(QStringLiteral("No Awards claimed!"), core::mtInformation, {core::mbOK}, core::mbOK, 0, this);
}

// Shows where the application goes, its lines joined by carriage returns. Only on Yes does it
// store the level in AwardLevel and then hand the level to the preview hook, if one is set.
void TForm3::usa500Click(const QString& level) {
    QString text = QStringLiteral("The application form and county listing should be mailed to:") + '\r' + '\r';
    for (const char* line : kCustodianAddress) text += QStringLiteral("  ") + QString::fromLatin1(line) + '\r';
    text += '\r' + QStringLiteral("Do you like to print now the application form?");
    if (core::showMessageDialog(text, core::mtConfirmation, {core::mbYes, core::mbNo}, core::mbYes, 0, this) != core::mrYes) return;
    AwardLevel = level;
    if (hooks.previewApplicationForm) hooks.previewApplicationForm(level);
}

// Prints a blank form through the hook, if one is set.
void TForm3::PrintApplicationForm1Click() {
    if (hooks.printEmptyApplicationForm) hooks.printEmptyApplicationForm();
}

}  // namespace logbook
