/*
 * Tests connectivity with at most two GETs on one client. The update server decides on its own
 * when it fails or its test file reads exactly "prova"; otherwise the second site decides.
 */
#include "online/internet_test.h"

#include "online/http_client.h"
#include "online/online_config.h"

namespace online {

bool InternetAvailable() {
    HttpClient client(requestSettings());
    if (UpdateServerConfigured()) {
        const HttpResult first = client.get(internetTestUrl());
        if (!first.ok) return false;
        if (first.body == "prova") return true;
    }
    const QString second = onlineConfig().secondSite;
    if (second.isEmpty()) return false;
    const HttpResult answer = client.get(second.toUtf8());
    return answer.ok && !answer.body.isEmpty();
}

}  // namespace online
