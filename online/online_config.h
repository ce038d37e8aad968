#pragma once
// Every address the program talks to on the internet, and the time limits of its
// requests, in one place. The program runs with the addresses set when the build was
// configured; a default-constructed configuration has none, and tests point the
// addresses at a server of their own on 127.0.0.1 and shorten the time limits.
#include <QByteArray>
#include <QString>

namespace online {

struct OnlineConfig {
    // Update server ("https://host", empty: none) and the places on it.
    QString updateServer;
    QString internetTestPath = QStringLiteral("/log/x_int.txt");        // answers "prova"
    QString updateInfoPath = QStringLiteral("/usaca/updates/UsaUPD.txt");
    QString updaterArchivePath = QStringLiteral("/usaca/Loadwen.zip");
    QString updateArchivePath = QStringLiteral("/usaca/ZEZED.zip");
    QString notificationPath = QStringLiteral("/inviamiMail.asp");

    // Second site of the internet test: any reliably reachable home page.
    QString secondSite;

    // County lookup site: its page answers "m=1&ZC=..." (ZIP) and "m=2&TN=...&ST=..."
    // (city). Empty: the lookups answer from the delivered ZIP code table.
    QString countyLookupSite;
    QString countyLookupPath = QStringLiteral("/zip-ac.php");

    // Pages opened in the user's browser. An empty Alaska page: the one installed in the
    // program folder.
    QString countyInfoPage;
    QString alaskaReferencePage;

    // Time limits (milliseconds) and the redirects followed.
    int connectTimeoutMs = 5000;      // establishing a connection
    int requestTimeoutMs = 8000;      // a whole blocking request (internet test, form post)
    int pageTimeoutMs = 60000;        // a whole lookup page, fetched off the GUI thread
    int downloadStallMs = 30000;      // a download that receives nothing for this long fails
    int lookupTimeoutMs = 12000;      // the lookup windows' time-out timers
    int maxRedirects = 10;
};

// The addresses set when the build was configured, with the default time limits.
OnlineConfig configuredOnlineConfig();
// The configuration in use (at first the configured one).
const OnlineConfig& onlineConfig();
// Replaces the configuration (tests).
void setOnlineConfig(const OnlineConfig& config);

// Full addresses built from the configuration.
QByteArray internetTestUrl();
QByteArray updateServerUrl(const QString& path);

// The file of the Alaska reference page installed in the program folder (its map lies beside it).
inline constexpr char kAlaskaReferencePageFile[] = "AlaskaJudicial.html";
// The address the Alaska list opens: the configured page, or else a file:// address of the
// page installed in the program folder.
QString AlaskaReferencePageUrl();

// An update server is set: the update check and the update download can run.
bool UpdateServerConfigured();
// A county lookup site is set: the lookups ask it; otherwise the ZIP code table answers.
bool CountyLookupSiteConfigured();

}  // namespace online
