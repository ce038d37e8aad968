#pragma once
// The county-information page, opened in the user's browser from the logging window
// and placed at the right of the screen, above the other windows.
#include <QString>

#include <functional>

class QWidget;

namespace online {

// The page's address.
QString CountyInformationPageUrl();

// The menu command and the button: without an internet connection says "Internet
// connection not found!" over window; otherwise asks the shell to open the page, looks
// up to 10 times for the browser window whose title holds "NACo County" and puts the
// one found on top at the screen's right (left = screen width - 720, top 30, 700 x 500).
// The button shows the hourglass while it looks (hourglass). True when the page was handed
// to the browser.
bool OpenCountyInformationPage(QWidget* window, const std::function<bool()>& internetAvailable, bool hourglass = false);

}  // namespace online
