#pragma once
// Every address the program talks to on the internet, and the time limits of its
// requests, in one place. The defaults are compiled in; tests point the addresses
// at a server of their own on 127.0.0.1 and shorten the time limits.
#include <QByteArray>
#include <QString>

namespace online {

struct OnlineConfig {
    // Update server (plain HTTP) and the places on it.
    QString updateServer = QStringLiteral("http://update.example.net");
    QString internetTestPath = QStringLiteral("/log/x_int.txt");        // answers "prova"
    QString updateInfoPath = QStringLiteral("/usaca/updates/UsaUPD.txt");
    QString updaterArchivePath = QStringLiteral("/usaca/Loadwen.zip");
    QString updateArchivePath = QStringLiteral("/usaca/ZEZED.zip");
    QString notificationPath = QStringLiteral("/inviamiMail.asp");

    // Second site of the internet test: any reliably reachable home page.
    QString secondSite = QStringLiteral("http://example.com/");

    // County lookup site: its page answers "m=1&ZC=..." (ZIP) and "m=2&TN=...&ST=..." (city).
    QString countyLookupSite = QStringLiteral("http://county-lookup.example.net");
    QString countyLookupPath = QStringLiteral("/zip-ac.php");

    // Pages opened in the user's browser.
    QString countyInfoPage = QStringLiteral("https://ce.naco.org/#");
    QString alaskaReferencePage = QStringLiteral("https://en.wikipedia.org/wiki/List_of_boroughs_and_census_areas_in_Alaska");

    // Time limits (milliseconds) and the redirects followed.
    int connectTimeoutMs = 5000;      // establishing a connection
    int requestTimeoutMs = 8000;      // a whole blocking request (internet test, form post)
    int pageTimeoutMs = 60000;        // a whole lookup page, fetched off the GUI thread
    int downloadStallMs = 30000;      // a download that receives nothing for this long fails
    int lookupTimeoutMs = 12000;      // the lookup windows' time-out timers
    int maxRedirects = 10;
};

// The configuration in use.
const OnlineConfig& onlineConfig();
// Replaces the configuration (tests).
void setOnlineConfig(const OnlineConfig& config);

// Full addresses built from the configuration.
QByteArray internetTestUrl();
QByteArray updateServerUrl(const QString& path);

}  // namespace online
