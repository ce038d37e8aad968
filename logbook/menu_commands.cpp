/*
 * Implements the menu and tool-bar commands of the logging window. Each one builds an address, a
 * path or a question, then either asks or reports through a message box centred over the window
 * passed in, or hands the document or link to the desktop through core::OpenDocument. Both
 * import-report commands first check that the import's QSL list file exists. The backup runs the
 * data module's backup between setting and restoring a wait cursor, so the cursor is back to
 * normal before any result box shows. Update version is switched off through the logging-window
 * link while What's new is modal; the restore helper sets it from the link's update flag.
 */
#include "logbook/menu_commands.h"

#include "countydb/data_module.h"
#include "connection/db_error.h"
#include "connection/db_words.h"
#include "widgets/functions.h"
#include "widgets/logging_window_link.h"
#include "widgets/message_dialog.h"
#include "desktop/platform.h"
#include "files/program_folder.h"
#include "logbook/whats_new_window.h"
#include "skin/skinned_form.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace logbook {

namespace {

// Line break used to split the message-box texts into lines.
const QChar CR = QLatin1Char('\r');

// A value of the mail link's query, so that a call holding "&", "?" or "#" stays one value.
QString urlQueryValue(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// QSLToFind.txt is written by every ADIF import: without it there is nothing to show.
bool adifImportDone(QWidget* mainWindow) {
    // Only the file's existence is checked, so an empty list still counts as an import done.
    if (QFileInfo::exists(core::programPath(QStringLiteral("QSLToFind.txt")))) return true;
    core::beep();
    core::MessageDlgCentered(QStringLiteral("No ADIF importation done till now!"), core::mtInformation, {core::mbOK},
                             core::mbOK, 0, mainWindow);
    return false;
}

}  // namespace

// Both query values are percent-encoded, so spaces and reserved characters arrive intact. For
// example, subject "Da K1&X" becomes "Da%20K1%26X", and the "&" does not start a new parameter.
QString mailLink(const QString& stationCall) {
    return QStringLiteral("mailto:") + links::kMakerMailbox + QStringLiteral("?subject=") +
           urlQueryValue(QStringLiteral("Da ") + stationCall) + QStringLiteral("&body=") + urlQueryValue(links::kMailGreeting);
}

QString makerHomePage() { return links::kMakerSite + QStringLiteral("/en_home.asp"); }
QString makerCountyPage() { return links::kMakerSite + QStringLiteral("/it_county.asp"); }
QString awardRulesPage() {
    return links::kAwardSponsorSite + QStringLiteral("/cq_awards/cq_usa_ca_awards/cq_usa_ca_awards.html");
}
QString countyHuntersPage() { return links::kCountyHuntersSite + QStringLiteral("/"); }
QString makerWebAddress() { return QUrl(links::kMakerSite).host(); }

void Emailme1Click(const QString& stationCall, QWidget* owner) { core::OpenDocument(mailLink(stationCall), owner); }
void BrenlowWEBPage1Click() { core::OpenDocument(makerCountyPage()); }
void USACAWEBPage1Click() { core::OpenDocument(awardRulesPage()); }
void CountyHunterWEBPage1Click() { core::OpenDocument(countyHuntersPage()); }
bool Manuvel1Click(QWidget* mainWindow) {
    const QString guide = core::programPath(QStringLiteral("Manuvel.PDF"));
    // isFile rather than exists, so a folder with that name is reported as missing too.
    if (!QFileInfo(guide).isFile()) {
        core::MessageDlgCentered(QStringLiteral("The user's guide was not found:") + CR + QDir::toNativeSeparators(guide) +
                                     CR + QStringLiteral("Install the program again to restore it."),
                                 core::mtWarning, {core::mbOK}, core::mbOK, 0, mainWindow);
        return false;
    }
    // Returns OpenDocument's result unchanged.
    return core::OpenDocument(guide, mainWindow);
}

bool Backup1Click(QWidget* mainWindow) {
    // The folders as this system writes them, each on a line of its own so that the box
    // does not break it, and the copy under the name the program opens: copied back as
    // told, it replaces the database.
    const QString backupFolder = QDir::toNativeSeparators(core::TDm::backupFolder());
    const QString copyName = core::TDm::backupFileName();
    const QString question = CR + QStringLiteral("You're going to backup your data!") + CR +
                             QStringLiteral("You'll find the file ") + copyName + QStringLiteral(" in") + CR +
                             backupFolder + CR + CR +
                             QStringLiteral("To restore data, please copy that file in your Quarvel directory") + CR +
                             QDir::toNativeSeparators(core::programFolder()) + CR + CR +
                             QStringLiteral("Do you really like to backup now?");
    // Cancel is the default button, so pressing Enter or closing the box ends without a backup;
    // only an OK answer goes on.
    if (core::MessageDlgCentered(question, core::mtInformation, {core::mbOK, core::mbCancel}, core::mbCancel, 0,
                                 mainWindow) != core::mrOk)
        return false;
    // The question is asked before this check, so without a data module the user is asked and then
    // nothing happens.
    if (!core::Dm) return false;
    bool failed = false;
    QString failure;
    // The cursor is restored before either result box shows, whether the backup threw a DbError or
    // not.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The data module creates the BACKUP folder when it is missing.
        core::Dm->backup();
    } catch (const core::DbError& e) {
        failed = true;
        // Empty context text, so only the error words follow the failure line.
        failure = core::dbErrorInWords(e, QString());
    }
    QApplication::restoreOverrideCursor();
    if (failed) {
        core::MessageDlgCentered(QStringLiteral("The backup could not be done!") + CR + failure, core::mtError,
                                 {core::mbOK}, core::mbOK, 0, mainWindow);
        return false;
    }
    core::MessageDlgCentered(CR + QStringLiteral("Backup has been done successfully in the directory") + CR + backupFolder,
                             core::mtInformation, {core::mbOK}, core::mbOK, 0, mainWindow);
    return true;
}

void Errors1Click(QWidget* mainWindow) {
    if (!adifImportDone(mainWindow)) return;
    // The error list is resolved inside the ADIF_IMPORT folder, while the QSL list lies in the
    // program folder itself.
    core::OpenDocument(core::resolvePath(core::programPath(QStringLiteral("ADIF_IMPORT")), QStringLiteral("Error_Import.txt")),
                       mainWindow);
}

void QSLtofind1Click(QWidget* mainWindow) {
    if (!adifImportDone(mainWindow)) return;
    core::OpenDocument(core::programPath(QStringLiteral("QSLToFind.txt")), mainWindow);
}

bool SpeedImportClick(QWidget* mainWindow) {
    // The folder as this system writes it, on a line of its own.
    return core::MessageDlgCentered(QStringLiteral("Did you copy your Adif file in this folder?") + CR +
                                        QDir::toNativeSeparators(core::programPath(QStringLiteral("ADIF_IMPORT"))),
                                    core::mtConfirmation, {core::mbYes, core::mbNo}, core::mbNo, 0,
                                    mainWindow) == core::mrYes;
}

void Whatsnew1Click(QWidget* mainWindow) {
    // Modal and on the stack: exec returns when the user closes the window, and the form is
    // destroyed when the function ends.
    TForm8 form(mainWindow);
    skin::UseProgramLook(new skin::ToxForm(&form));  // painted like every other window
    // Switched off before exec, so the command stays off while the notes are open; nothing in this
    // function turns it back on.
    disableUpdateVersion();
    form.exec();
}

void disableUpdateVersion() {
    // Without a logging-window link, this helper and restoreUpdateVersion do nothing.
    if (core::LoggingWindowLink* logging = core::loggingWindowLink())
        logging->setCommandEnabled(QStringLiteral("Updateversion1"), false);
}

void restoreUpdateVersion() {
    if (core::LoggingWindowLink* logging = core::loggingWindowLink())
        logging->setCommandEnabled(QStringLiteral("Updateversion1"), logging->updateAvailable());
}

void centreOverLoggingWindow(QWidget* window) {
    core::LoggingWindowLink* logging = core::loggingWindowLink();
    // With no link, the window's own parent is used, which is null for a window without a parent.
    core::center(window, logging ? logging->loggingWindow() : window->parentWidget());
}

}  // namespace logbook
