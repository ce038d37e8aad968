/*
 * Holds a single process-wide OnlineConfig, built on first use from the build-time addresses, and
 * derives full addresses and "is configured" checks from it. setOnlineConfig overwrites it in
 * place, so references already returned by onlineConfig see the new values.
 */
#include "online/online_config.h"

#include "files/program_folder.h"
#include "online_addresses.h"

#include <QUrl>

namespace online {

namespace {
// A function-local static, initialised once on the first call; nothing guards later writes.
OnlineConfig& current() {
    static OnlineConfig config = configuredOnlineConfig();
    return config;
}
}  // namespace

OnlineConfig configuredOnlineConfig() {
    OnlineConfig c;
    c.updateServer = QStringLiteral(VR_UPDATE_SERVER);
    c.secondSite = QStringLiteral(VR_INTERNET_TEST_SITE);
    c.countyLookupSite = QStringLiteral(VR_COUNTY_LOOKUP_SITE);
    c.countyInfoPage = QStringLiteral(VR_COUNTY_INFO_PAGE);
    c.alaskaReferencePage = QStringLiteral(VR_ALASKA_REFERENCE_PAGE);
    return c;
}

const OnlineConfig& onlineConfig() { return current(); }

void setOnlineConfig(const OnlineConfig& config) { current() = config; }

QByteArray updateServerUrl(const QString& path) { return (onlineConfig().updateServer + path).toUtf8(); }

QByteArray internetTestUrl() { return updateServerUrl(onlineConfig().internetTestPath); }

QString AlaskaReferencePageUrl() {
    if (!onlineConfig().alaskaReferencePage.isEmpty()) return onlineConfig().alaskaReferencePage;
    return QUrl::fromLocalFile(core::programPath(QString::fromLatin1(kAlaskaReferencePageFile))).toString();
}

bool UpdateServerConfigured() { return !onlineConfig().updateServer.isEmpty(); }

bool CountyLookupSiteConfigured() { return !onlineConfig().countyLookupSite.isEmpty(); }

}  // namespace online
