/*
 * Turns the ZIP window's results into changes for the logging window, and runs that window behind
 * an internet check. ApplyZipResults only decides what to change; RunZipLookup shows TForm23,
 * passes its results through ApplyZipResults and beeps when that is asked for.
 */
#include "online/zip_lookup.h"

#include "countydb/alaska.h"
#include "widgets/message_dialog.h"
#include "desktop/platform.h"
#include "online/online_config.h"
#include "online/zip_search_window.h"

namespace online {

ZipApplication ApplyZipResults(const QString& zipState, const QString& zipCounty, const QString& zipCity,
                               const QString& typedCity, const QStringList& stateTabNames,
                               const QStringList& otherCounties) {
    ZipApplication a;
    if (zipState.isEmpty()) return a;
    // IN and OR map to the tabs INO and ORE. A state with no tab only beeps, and nothing is
    // applied.
    a.tabName = zipState == u"IN" ? QStringLiteral("INO") : zipState == u"OR" ? QStringLiteral("ORE") : zipState;
    if (!stateTabNames.contains(a.tabName)) {
        a.beep = true;
        a.tabName.clear();
        return a;
    }
    a.apply = true;
    const bool alaska = zipState == u"AK";
    a.county = alaska ? core::AlaskaDistrictOf(zipCounty) : zipCounty;
    // For Alaska, the other counties are turned into districts before the duplicate check, so
    // boroughs in the county's own district drop out.
    for (const QString& other : otherCounties) {
        const QString county = alaska ? core::AlaskaDistrictOf(other) : other;
        if (county != a.county && !a.otherCounties.contains(county)) a.otherCounties << county;
    }
    a.replaceCity = !typedCity.isEmpty() && !zipCity.isEmpty();
    if (a.replaceCity) a.city = zipCity;
    return a;
}

bool CheckInternet(QWidget* window, const std::function<bool()>& internetAvailable) {
    if (internetAvailable()) return true;
    core::MessageDlgCentered(QStringLiteral("Internet connection not found!"), core::mtWarning, {core::mbOK},
                             core::mbOK, 0, window);
    return false;
}

ZipApplication RunZipLookup(TForm23& form, QWidget* window, const std::function<bool()>& internetAvailable,
                            const QString& typedCity, const QStringList& stateTabNames) {
    // The internet is checked only when a lookup site is set; without one, the window reads the
    // local table. Returning {} applies nothing.
    if (CountyLookupSiteConfigured() && !CheckInternet(window, internetAvailable)) return {};
    form.exec();
    const ZipApplication a = ApplyZipResults(form.ZipState(), form.ZipCounty(), form.ZipCity(), typedCity,
                                             stateTabNames, form.ZipOtherCounties());
    if (a.beep) core::beep();
    return a;
}

}  // namespace online
