#pragma once
// The county lookup site: the addresses of its answer pages and the reading of the
// county, state and city from a page's upper-cased lines.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace online {

// Text of the site's answer page for a code or city it does not know.
extern const QString kNotFoundMarker;  // "ERROR : SORRY, WE DID NOT FIND"

// True for exactly five ASCII digits.
bool IsZipCode(const QString& text);

// Address of the answer page for a ZIP code ("m=1&ZC=...") and for a city and state
// ("m=2&TN=...&ST=..."); every value is percent-encoded.
QByteArray ZipLookupUrl(const QString& zip);
QByteArray CityLookupUrl(const QString& city, const QString& state);

// A county name as the site writes it, in the database's spelling: the first
// "COUNTY", "BOROUGH" and "PARISH" removed; the first "SAINT" to "ST.", "MARYS" to
// "MARY'S", "GEORGES" to "GEORGE'S", "OBRIEN" to "O'BRIEN", "QUEEN ANNES" to
// "QUEEN ANNE'S"; trimmed.
QString NormaliseLookupCounty(QString county);

enum class PageKind {
    NoAnswer,  // not the answer yet (or a page without the expected cells): keep waiting
    NotFound,  // the site does not know the code or city
    Found,
};

struct ZipAnswer {
    PageKind kind = PageKind::NoAnswer;
    QString state;   // two-letter code
    QString county;  // normalised; may be empty
    QString city;
};

// Reads the answer page for zip: the cell "<TD>" + zip starts a line; the line after
// it holds "county, state" after its second ">", the line before it the city.
ZipAnswer ParseZipPage(const QStringList& lines, const QString& zip);

struct CityAnswer {
    PageKind kind = PageKind::NoAnswer;
    QString county;  // normalised; may be empty
};

// Reads the answer page for city (upper case): the cell "<TD CLASS=TDR>" + city starts
// a line and the county is two lines below it.
CityAnswer ParseCityPage(const QStringList& lines, const QString& city);

}  // namespace online
