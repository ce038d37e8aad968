#include "online/online_config.h"

namespace online {

namespace {
OnlineConfig& current() {
    static OnlineConfig config;
    return config;
}
}  // namespace

const OnlineConfig& onlineConfig() { return current(); }

void setOnlineConfig(const OnlineConfig& config) { current() = config; }

QByteArray updateServerUrl(const QString& path) { return (onlineConfig().updateServer + path).toUtf8(); }

QByteArray internetTestUrl() { return updateServerUrl(onlineConfig().internetTestPath); }

}  // namespace online
