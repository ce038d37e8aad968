/*
 * Edits the station's details in the first INFO row: each edit named in kBindings shows one INFO
 * field, beside a country combo filled from the dxc table and an SWL check box. Showing the window
 * centres it over the logging window, turns off the logging window's toolbar and locked commands,
 * and loads every field. Save writes all fields back in one edit and post, then closes the window.
 * A close that does not come from Save is refused, and a close that is let through re-enables the
 * logging commands.
 */
#include "startwindows/user_info_window.h"

#include "countydb/data_module.h"
#include "connection/db_error.h"
#include "connection/db_words.h"
#include "widgets/functions.h"
#include "widgets/logging_window_link.h"
#include "widgets/pictures.h"
#include "desktop/platform.h"
#include "ui_user_info_window.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace core {

namespace {

// control is an edit's object name, looked up with findChild; capitals makes typing into that edit
// upper-case.
struct Binding {
    const char* control;
    const char* field;
    bool capitals;
};

// The edits and the INFO fields they show.
const Binding kBindings[] = {
    {"call", "CALL", true},     {"name", "Name", true},     {"addr", "address", true}, {"town", "town", true},
    {"zip", "zip", true},       {"state", "state", true},   {"loc", "locator", true},  {"phh", "phoneH", true},
    {"phw", "phoneW", true},    {"email", "email", false},  {"c1", "call1", true},     {"c2", "call2", true},
    {"c3", "call3", true},      {"c4", "call4", true},      {"comment", "comment", false},
};

// The logging window's commands that stay off while this window is open.
const char* const kLockedCommands[] = {"Utility1", "Help1", "Quit1", "SpeedImport", "SpeedCities", "SpeedButton10", "endapp"};

}  // namespace

TForm6::TForm6(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm6>()) {
    ui->setupUi(this);
    // A dialog: it stays with the logging window it belongs to.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setStayOnTop(this);
    setFixedSize(675, 378);
    ui->SpeedButton2->setIcon(commandIcon(QStringLiteral("document-save"), QChar('S'), QColor(0x2e, 0x7d, 0x32)));
    for (const Binding& b : kBindings) {
        // Each name in kBindings has to match a QLineEdit of the form, because the lookup's result
        // is used without a check.
        auto* edit = findChild<QLineEdit*>(QString::fromLatin1(b.control));
        // The filter turns Return and Enter in these widgets into a move to the next field.
        edit->installEventFilter(this);
        if (b.capitals) {
            // textEdited fires on user edits and not on setText, so upper-casing here does not
            // fire it again. The cursor position is saved first because setText moves the cursor
            // to the end.
            connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
                const int pos = edit->cursorPosition();
                edit->setText(text.toUpper());
                edit->setCursorPosition(pos);
            });
        }
    }
    ui->coun->installEventFilter(this);
    ui->DBCheckBox6->installEventFilter(this);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TForm6::SpeedButton2Click);
}

TForm6::~TForm6() = default;

// The toolbar and the locked commands follow enabled. When they are switched back on,
// Updateversion1 follows updateAvailable instead, so it stays off when there is no update.
void TForm6::setLoggingCommandsEnabled(bool enabled) {
    LoggingWindowLink* logging = loggingWindowLink();
    if (!logging) return;
    if (enabled) logging->toolbartrue();
    else logging->toolbarfalse();
    for (const char* name : kLockedCommands) logging->setCommandEnabled(QString::fromLatin1(name), enabled);
    if (enabled) logging->setCommandEnabled(QStringLiteral("Updateversion1"), logging->updateAvailable());
}

void TForm6::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TForm6::FormShow() {
    if (LoggingWindowLink* logging = loggingWindowLink()) center(this, logging->loggingWindow());
    setLoggingCommandsEnabled(false);
    if (!Dm) return;
    ui->coun->clear();
    QStringList countries;
    // Country names are upper-cased and sorted before they are added; repeated names in dxc stay
    // as separate entries.
    for (Dm->dxc.first(); !Dm->dxc.eof(); Dm->dxc.next()) countries << Dm->dxc.text(QStringLiteral("coun")).toUpper();
    countries.sort();
    ui->coun->addItems(countries);
    DataSet& info = Dm->info;
    info.first();
    for (const Binding& b : kBindings)
        findChild<QLineEdit*>(QString::fromLatin1(b.control))->setText(info.text(QString::fromLatin1(b.field)));
    const QString country = info.text(QStringLiteral("country")).toUpper();
    const int index = ui->coun->findText(country);
    // A stored country that dxc lacks is appended, so the findText below finds it; an empty
    // country is never added.
    if (index < 0 && !country.isEmpty()) ui->coun->addItem(country);
    ui->coun->setCurrentIndex(ui->coun->findText(country));
    ui->DBCheckBox6->setChecked(info.value(QStringLiteral("SWL")).toBool());
    // With no call stored yet the title is the bare word.
    const QString call = info.text(QStringLiteral("CALL"));
    setWindowTitle(call.isEmpty() ? QStringLiteral("Details") : call + QStringLiteral(" Details"));
    ui->call->setFocus();
}

void TForm6::SpeedButton2Click() {
    if (!Dm) return;
    // The callsign is checked before anything is stored: an emptied callsign keeps the stored one.
    if (ui->call->text().trimmed().isEmpty()) {
        // The early return happens before info.edit, so nothing in the row is changed.
        beep();
        showMessageDialog(QStringLiteral("You need to enter a valid callsign !"), mtWarning, {mbOK}, mbOK, 0, this);
        ui->call->setFocus();
        return;
    }
    DataSet& info = Dm->info;
    try {
        info.first();
        info.edit();
        for (const Binding& b : kBindings) {
            QString text = findChild<QLineEdit*>(QString::fromLatin1(b.control))->text();
            // Only the callsign is trimmed; every other field is stored as typed.
            if (b.field == QLatin1String("CALL")) text = text.trimmed();
            info.setValue(QString::fromLatin1(b.field), text);
        }
        info.setValue(QStringLiteral("country"), ui->coun->currentText());
        info.setValue(QStringLiteral("SWL"), ui->DBCheckBox6->isChecked() ? 1 : 0);
        info.post();
    } catch (const DbError& e) {
        // Cancelling discards the values set so far, so a failed post leaves the row as it was.
        info.cancel();
        showMessageDialog(dbErrorInWords(e, QStringLiteral("the station's data were not saved")), mtError, {mbOK}, mbOK, 0, this);
        return;
    }
    LoggingWindowLink* logging = loggingWindowLink();
    if (logging) {
        logging->toolbartrue();
        // On a first run the logging window is still hidden, and saving is what opens it.
        if (!logging->loggingWindow()->isVisible()) logging->loggingWindow()->show();
    }
    // saving_ is raised only around this close(), so closeEvent lets this one close through; it is
    // lowered afterwards, so later close attempts are refused again.
    saving_ = true;
    close();
    saving_ = false;
}

void TForm6::closeEvent(QCloseEvent* event) {
    // Save and Exit with a callsign is the only way out: any other close would leave the
    // program without a window on a first run, or with a station row still being edited.
    if (!saving_) {
        event->ignore();
        return;
    }
    FormClose();
    QWidget::closeEvent(event);
}

void TForm6::FormClose() {
    setLoggingCommandsEnabled(true);
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    // Return or Enter in any filtered widget moves focus to the next child and is consumed there;
    // other events go on as usual.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace core
