#include "online/county_info_page.h"

#include "core/functions.h"
#include "online/online_config.h"
#include "online/zip_lookup.h"

namespace online {

QString CountyInformationPageUrl() { return onlineConfig().countyInfoPage; }

bool OpenCountyInformationPage(QWidget* window, const std::function<bool()>& internetAvailable) {
    if (!CheckInternet(window, internetAvailable)) return false;
    return core::OpenDocument(CountyInformationPageUrl(), window);
}

}  // namespace online
