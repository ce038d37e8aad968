#pragma once
// The county-information page, opened in the user's browser from the logging window.
#include <QString>

#include <functional>

class QWidget;

namespace online {

// The page's address.
QString CountyInformationPageUrl();

// The menu command and the button: without an internet connection says "Internet
// connection not found!" over window; otherwise asks the shell to open the page.
// True when the page was handed to the browser.
bool OpenCountyInformationPage(QWidget* window, const std::function<bool()>& internetAvailable);

}  // namespace online
