/*
 * Opens the configured county-information address through the desktop. It then polls briefly for
 * the browser window by its title and, if it finds it, keeps that window above the others near the
 * screen's right edge.
 */
#include "online/county_info_page.h"

#include "desktop/desktop_windows.h"
#include "widgets/functions.h"
#include "online/busy_cursor.h"
#include "online/online_config.h"
#include "online/zip_lookup.h"

namespace online {

QString CountyInformationPageUrl() { return onlineConfig().countyInfoPage; }

bool OpenCountyInformationPage(QWidget* window, const std::function<bool()>& internetAvailable, bool hourglass) {
    if (!CheckInternet(window, internetAvailable)) return false;
    const bool opened = core::OpenDocument(CountyInformationPageUrl(), window);
    if (!opened) return false;
    if (hourglass) SetHourglass(true);
    core::DesktopWindow page = 0;
    // The ten tries follow one another with no wait in between. If the browser opens its window
    // more slowly, the window stays where it opened, and the function still returns true.
    for (int search = 0; search < 10 && !page; ++search) page = core::FindWindowByTitle(QStringLiteral("NACo County"));
    if (page) {
        core::DesktopWindows& desktop = core::desktopWindows();
        const QRect screen = desktop.screenGeometry();
        desktop.keepAbove(page);
        desktop.moveResize(page, QRect(screen.x() + screen.width() - 720, 30, 700, 500));
        desktop.activate(page);
    }
    if (hourglass) SetHourglass(false);
    return true;
}

}  // namespace online
