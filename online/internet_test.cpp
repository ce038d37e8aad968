#include "online/internet_test.h"

#include "online/http_client.h"
#include "online/online_config.h"

namespace online {

bool InternetAvailable() {
    HttpClient client(requestSettings());
    const HttpResult first = client.get(internetTestUrl());
    if (!first.ok) return false;
    if (first.body == "prova") return true;
    const HttpResult second = client.get(onlineConfig().secondSite.toUtf8());
    return second.ok && !second.body.isEmpty();
}

}  // namespace online
