#pragma once
// The logging window's lookup by ZIP code: the internet check (when a lookup site is
// set), the ZIP window, and what its results change in the logging window.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace online {

class TForm23;

// What the logging window does with the ZIP window's results.
struct ZipApplication {
    bool apply = false;        // false: change nothing
    bool beep = false;         // a state without a tab (DC, a territory)
    QString tabName;           // the state tab to make active ("INO" for IN, "ORE" for OR)
    QString county;            // the county field's new text (Alaska: its judicial district)
    QStringList otherCounties; // further counties of the ZIP code, listed in the county grid
    bool replaceCity = false;  // the city field was not empty: it gets city
    QString city;
};

// zipState/zipCounty/zipCity/otherCounties: the ZIP window's results; typedCity: the
// city field's text; stateTabNames: the names of the logging window's state tabs.
// A typed city is replaced by the ZIP code's city, never by an empty one.
ZipApplication ApplyZipResults(const QString& zipState, const QString& zipCounty, const QString& zipCity,
                               const QString& typedCity, const QStringList& stateTabNames,
                               const QStringList& otherCounties = {});

// The ZIP button: with a lookup site set and no internet connection says "Internet
// connection not found!" over window; otherwise shows form modally and returns what
// to apply (it has already beeped when the state has no tab).
ZipApplication RunZipLookup(TForm23& form, QWidget* window, const std::function<bool()>& internetAvailable,
                            const QString& typedCity, const QStringList& stateTabNames);

// "Internet connection not found!" over window when internetAvailable() is false.
bool CheckInternet(QWidget* window, const std::function<bool()>& internetAvailable);

}  // namespace online
