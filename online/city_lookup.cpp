/*
 * Looks up a county by city either at once, in the local ZIP table, or asynchronously on the
 * configured web site. A web lookup turns on the hourglass, starts the single-shot timer, stores
 * the upper-cased city and the tab, and navigates. WebDocumentComplete then parses each loaded
 * page until one answers, and TimerCTYTimer reports a time-out if none does. Each path ends in a
 * signal: CountyFound, CityFocusRequested or, once the user agrees, ZipLookupRequested.
 */
#include "online/city_lookup.h"

#include "countydb/alaska.h"
#include "widgets/message_dialog.h"
#include "countydb/zip_table.h"
#include "online/county_lookup.h"
#include "desktop/platform.h"
#include "online/busy_cursor.h"
#include "online/online_config.h"
#include "online/page_request.h"
#include "online/zip_lookup.h"

#include <QTimer>

namespace online {

CityLookup::CityLookup(QWidget* window, std::function<bool()> internetAvailable, QObject* parent)
    : QObject(parent),
      window_(window),
      internetAvailable_(std::move(internetAvailable)),
      TimerCTY(new QTimer(this)),
      Web(new PageRequest(this)) {
    TimerCTY->setObjectName(QStringLiteral("TimerCTY"));
    TimerCTY->setSingleShot(true);
    Web->setObjectName(QStringLiteral("Web"));
    connect(TimerCTY, &QTimer::timeout, this, &CityLookup::TimerCTYTimer);
    connect(Web, &PageRequest::DocumentComplete, this, &CityLookup::WebDocumentComplete);
}

void CityLookup::BuCtynameClick(const QString& city, const QString& tabName, const QString& tabCaption) {
    const bool web = CountyLookupSiteConfigured();
    // The internet check comes before the empty-city check, and only when a web site is
    // configured.
    if (web && !CheckInternet(window_, internetAvailable_)) return;
    if (city.isEmpty()) {
        core::beep();
        core::MessageDlgCentered(QStringLiteral("Write the city!"), core::mtWarning, {core::mbOK}, core::mbOK, 0,
                                 window_);
        emit CityFocusRequested();
        return;
    }
    if (!web) {
        lookUpInTable(city, tabName, tabCaption);
        return;
    }
    SetHourglass(true);
    TimerCTY->start(onlineConfig().lookupTimeoutMs);
    searching_ = true;
    // The upper-cased copy is what ParseCityPage searches the page for; the URL below gets the
    // city as typed.
    city_ = city.toUpper();
    tabName_ = tabName;
    tabCaption_ = tabCaption;
    Web->Navigate(CityLookupUrl(city, tabName.left(2)));
}

void CityLookup::lookUpInTable(const QString& city, const QString& tabName, const QString& tabCaption) {
    const core::ZipTable table;
    if (!table.isOpen()) {
        core::beep();
        core::MessageDlgCentered(core::ZipTableMissingMessage(), core::mtWarning, {core::mbOK}, core::mbOK, 0,
                                 window_);
        return;
    }
    // The first two characters of the tab name are the state code.
    const QStringList counties = table.countiesOfTypedPlace(tabName.left(2), city);
    if (counties.isEmpty()) {
        cityNotFound(tabCaption);
        return;
    }
    // The first county goes into the field and the rest go to the grid.
    emit CountyFound(counties.first(), counties.mid(1));
}

void CityLookup::cityNotFound(const QString& tabCaption) {
    core::beep();
    const int choice = core::MessageDlgCentered(
        QStringLiteral("City not found!\rPossible typing error or city not in ") + tabCaption +
            QStringLiteral(" state.\rDo you want to try a search by ZIP?"),
        core::mtWarning, {core::mbYes, core::mbNo}, core::mbNo, 0, window_);
    if (choice == core::mrYes)
        emit ZipLookupRequested();
    else
        emit CityFocusRequested();
}

void CityLookup::TimerCTYTimer() {
    TimerCTY->stop();
    // A time-out that fires after an answer has arrived does nothing.
    if (!searching_) return;
    core::beep();
    SetHourglass(false);
    core::MessageDlgCentered(QStringLiteral("County web site not available now! Try later."), core::mtWarning,
                             {core::mbOK}, core::mbOK, 0, window_);
}

void CityLookup::WebDocumentComplete(const QStringList& lines) {
    if (!searching_) return;
    const CityAnswer answer = ParseCityPage(lines, city_);
    switch (answer.kind) {
    // A page without the answer is ignored; the lookup waits for another document or for the
    // timer.
    case PageKind::NoAnswer:
        return;
    case PageKind::NotFound:
        searching_ = false;
        TimerCTY->stop();
        SetHourglass(false);
        cityNotFound(tabCaption_);
        return;
    case PageKind::Found:
        SetHourglass(false);
        searching_ = false;
        TimerCTY->stop();
        // A Found answer with an empty county ends the search with no message and no signal.
        if (answer.county.isEmpty()) return;
        // On the Alaska tab the site's county is converted to the judicial district.
        emit CountyFound(tabName_ == u"AK" ? core::AlaskaDistrictOf(answer.county) : answer.county, {});
        return;
    }
}

}  // namespace online
