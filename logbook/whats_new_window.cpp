/*
 * Builds the release-notes text and shows it, read-only, in a fixed-size dialog. releaseNotes
 * joins one line per item with newlines, with an empty line between versions, and picks its
 * county-lookup wording and its update-check item from two flags. The constructor reads those
 * flags from the online configuration and fills the text box once. A show the program asks for
 * centres the dialog over the logging window. Every way of closing it passes through done, which
 * calls restoreUpdateVersion while the window is still visible.
 */
#include "logbook/whats_new_window.h"

#include "logbook/menu_commands.h"
#include "online/online_config.h"
#include "ui_whats_new_window.h"

#include <QShowEvent>

namespace logbook {

QString releaseNotes(bool countyLookupOnline, bool updateCheck) {
    // The county-lookup item has two wordings: the internet lookup when a lookup site is
    // configured, otherwise the ZIP table delivered with the program. Either way it stays in the
    // newest version's block.
    QStringList notes = {
        QStringLiteral("Ver 3.5 (Mar. 2016)"),
        QStringLiteral(" - LoTW confirmations: the switch \"LOTW confirmation valid\" of the Utility menu decides whether they count"),
        QStringLiteral(" - ADIF import: LoTW confirmations are offered only while LoTW is valid"),
        countyLookupOnline ? QStringLiteral(" - County lookup on the internet by ZIP code and by city name")
                           : QStringLiteral(" - County lookup by ZIP code and by city name in the ZIP code table delivered with the program"),
    };
    // Without an update server this item is left out, so the newest block has one line fewer and
    // the items after it keep their order.
    if (updateCheck) notes << QStringLiteral(" - The program checks for a new version when it starts and downloads it on request");
    notes << QStringLiteral(" - Alaska: the boroughs of an ADIF file are converted to the four judicial districts")
          << QString()
          << QStringLiteral("Ver 3.4 (Sep. 2015)")
          << QStringLiteral(" - Import ADIF: choice between the automatic import and the county by county import")
          << QStringLiteral(" - Import ADIF: list of the new QSL cards to find (View, ADIF Import files, QSL to find)")
          << QStringLiteral(" - MRC confirmation cards printed or saved as pictures")
          << QStringLiteral(" - Fix this QSO: a fixed county is left untouched by the ADIF import")
          << QString()
          << QStringLiteral("Ver 3.3 (Feb. 2015)")
          << QStringLiteral(" - Plain text export of the log sheet into the folder FILETXT")
          << QStringLiteral(" - Previous QSOs: search by call and deletion of a single QSO")
          << QStringLiteral(" - List of the independent cities and the counties they are credited to")
          << QString()
          << QStringLiteral("Ver 3.2 (Jul. 2014)")
          << QStringLiteral(" - Maps of the states with the worked and confirmed counties coloured")
          << QStringLiteral(" - Award application forms and claims of the award levels")
          << QStringLiteral(" - Backup of the database into the folder BACKUP");
    // Each empty QString becomes an empty line after the join, so the versions are separated by a
    // blank line: "... judicial districts\n\nVer 3.4 ...".
    return notes.join(QLatin1Char('\n'));
}

TForm8::TForm8(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(std::make_unique<Ui::TForm8>()) {
    ui->setupUi(this);
    setFixedSize(449, 314);
    // The flags are read only here, so a window that already exists keeps the wording it was built
    // with.
    ui->RichEdit1->setPlainText(releaseNotes(online::CountyLookupSiteConfigured(), online::UpdateServerConfigured()));
    connect(ui->Button1, &QPushButton::clicked, this, &TForm8::Button1Click);
}

TForm8::~TForm8() = default;

void TForm8::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored. Only a show that the program asks for recentres the dialog, so a window the user
    // has moved stays where it is.
    if (event->spontaneous()) return;
    centreOverLoggingWindow(this);
}

void TForm8::Button1Click() { close(); }

void TForm8::done(int result) {
    // done runs for the button, for Escape and for the title-bar close. The isVisible check keeps
    // restoreUpdateVersion from running when done is called on a dialog that is already hidden.
    if (isVisible()) restoreUpdateVersion();
    QDialog::done(result);
}

}  // namespace logbook
