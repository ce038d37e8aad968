#pragma once
// The smaller commands of the logging window's menus and tool bar: the database
// backup, the help document, the mail and web links, the ADIF import report files,
// the question asked before an ADIF import and the What's new window.
#include <QString>

class QWidget;

namespace logbook {

// Where the mail link and the web pages lead; every address of the Help menu and the
// About window is here.
namespace links {
inline const QString kMakerMailbox = QStringLiteral("quarvel@brenlow.example.net");
inline const QString kMakerSite = QStringLiteral("http://www.brenlow.example.net");
inline const QString kAwardSponsorSite = QStringLiteral("https://www.cq-amateur-radio.com");
inline const QString kCountyHuntersSite = QStringLiteral("http://www.county-hunters.example.net");
inline const QString kMailGreeting = QStringLiteral("Hello! I am writing to you about Quarvel.");
}  // namespace links

// The mail to the maker, its subject "Da " and the station's call.
QString mailLink(const QString& stationCall);
// The maker's home page (the About window's web label) and county page, the award's
// rules page and the county hunters' home page.
QString makerHomePage();
QString makerCountyPage();
QString awardRulesPage();
QString countyHuntersPage();
// The maker's web address as the About window shows it.
QString makerWebAddress();

// "Email-me" and the About window's "e-mail me".
void Emailme1Click(const QString& stationCall, QWidget* owner = nullptr);
// "Brenlow WEB Page", "USA-CA WEB Page", "County Hunter WEB Page".
void BrenlowWEBPage1Click();
void USACAWEBPage1Click();
void CountyHunterWEBPage1Click();
// "Quarvelhelp": opens the user's guide Manuvel.PDF of the program's folder; a missing guide
// is reported over mainWindow. Says whether the guide was handed to the desktop.
bool Manuvel1Click(QWidget* mainWindow);

// "Backup": asks first, then compacts the database and copies it into BACKUP.
// Says whether it worked; true only when the copy was written.
bool Backup1Click(QWidget* mainWindow);

// "ADIF Import files": the import's error list and its list of QSL cards to find.
// Both say so when no ADIF import has been done yet.
void Errors1Click(QWidget* mainWindow);
void QSLtofind1Click(QWidget* mainWindow);

// The question asked before the ADIF import window opens; true to go on.
bool SpeedImportClick(QWidget* mainWindow);

// "What's new": the release notes, modal, with "Update version" off while they show.
void Whatsnew1Click(QWidget* mainWindow);

// The logging window's "Update version" off, or back on exactly when a newer version
// was found (the windows opened from the menus call these when they open and close).
void disableUpdateVersion();
void restoreUpdateVersion();

// Places one of these windows centred over the logging window (over its parent when
// there is no logging window).
void centreOverLoggingWindow(QWidget* window);

}  // namespace logbook
