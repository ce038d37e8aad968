/*
 * Maps an Alaska borough or census-area name to one of four judicial districts kept in a fixed
 * table. The table is built once on first use and returned by reference, and the lookup scans it
 * in table order.
 */
#include "countydb/alaska.h"

namespace core {

const std::vector<AlaskaDistrict>& alaskaDistricts() {
    static const std::vector<AlaskaDistrict> districts = {
        {QStringLiteral("FIRST SOUTHEASTERN"),
         {"HAINES", "JUNEAU", "GATEWAY", "KETCHIKAN", "WALES", "SITKA", "SKAGWAY", "YAKUTAT", "ANGOON", "WRANGELL"}},
        {QStringLiteral("SECOND NORTHWEST"), {"NOME", "ARCTIC", "SLOPE", "HAMPTON"}},
        {QStringLiteral("THIRD SOUTHCENTRAL"),
         {"ALEUTIANS", "ANCHORAGE", "BRISTOL", "DILLINGHAM", "KENAI", "KODIAK", "LAKE AND", "MATANUSKA", "SUSITNA",
          "PRIBILOF", "VALDEZ", "CORDOVA"}},
        {QStringLiteral("FOURTH CENTRAL"), {"BETHEL", "DENALI", "FAIRB", "MATTHEW", "KOYUK", "YUKON"}},
    };
    return districts;
}

QString AlaskaDistrictOf(const QString& name) {
    const QString upper = name.trimmed().toUpper();
    QString result;
    for (const AlaskaDistrict& d : alaskaDistricts())
        if (upper == d.district) return d.district;  // already a district
    for (const AlaskaDistrict& d : alaskaDistricts()) {
        for (const QString& m : d.markers) {
            if (upper.contains(m)) {
                result = d.district;
                // The break leaves only the marker loop, so later districts are still tested and
                // the last matching one wins.
                break;
            }
        }
    }
    return result;
}

}  // namespace core
