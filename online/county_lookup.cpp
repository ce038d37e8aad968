/*
 * Builds the lookup site's query URLs and takes the answer out of the returned page lines. Both
 * parsers find the answer's line by a cell prefix through answerLine, then read fixed neighbouring
 * lines. A ZIP page has the city on the line before and "county, state" on the line after. A city
 * page has "county, state" two lines after. County names pass through NormaliseLookupCounty.
 */
#include "online/county_lookup.h"

#include "online/online_config.h"

#include <QUrl>

namespace online {

const QString kNotFoundMarker = QStringLiteral("ERROR : SORRY, WE DID NOT FIND");

// Exactly five characters from "0" to "9": "02134" passes, while "1234" and "1234a" fail.
bool IsZipCode(const QString& text) {
    if (text.size() != 5) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

namespace {

QByteArray lookupUrl(const QByteArray& query) {
    const OnlineConfig& c = onlineConfig();
    // The site and the path are joined, then "?" and the already encoded query are added, for
    // example "...?m=1&ZC=12345".
    return (c.countyLookupSite + c.countyLookupPath).toUtf8() + '?' + query;
}

// Text after the first occurrence of marker, or the whole text when it is missing.
QString after(const QString& text, QChar marker) { return text.mid(text.indexOf(marker) + 1); }

bool contains(const QStringList& lines, const QString& text) {
    for (const QString& line : lines)
        if (line.contains(text)) return true;
    return false;
}

constexpr qsizetype kSiteNotFound = -2;

// Index of the line that the cell begins: -1 when there is none, kSiteNotFound on the
// site's not-found page. Like the page itself, the line is found again by its text
// from the cell on (at most 100 characters).
qsizetype answerLine(const QStringList& lines, const QString& cell) {
    // The not-found marker is searched for first, anywhere on the page, before any cell.
    if (contains(lines, kNotFoundMarker)) return kSiteNotFound;
    for (const QString& line : lines) {
        const qsizetype at = line.indexOf(cell);
        if (at < 0) continue;
        // Only the first line holding the cell is used. If the up to 100 characters from the cell
        // match no whole line, for example because the line goes on past them, the result is -1.
        const QString rest = line.mid(at, 100);
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].compare(rest, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    return -1;
}

}  // namespace

QByteArray ZipLookupUrl(const QString& zip) { return lookupUrl("m=1&ZC=" + QUrl::toPercentEncoding(zip)); }

QByteArray CityLookupUrl(const QString& city, const QString& state) {
    return lookupUrl("m=2&TN=" + QUrl::toPercentEncoding(city) + "&ST=" + QUrl::toPercentEncoding(state));
}

QString NormaliseLookupCounty(QString county) {
    // Each pair replaces only its first match, case-sensitively and in list order. "SAINT MARYS
    // COUNTY" becomes "SAINT MARYS ", then "ST. MARYS ", then "ST. MARY'S ", and is finally
    // trimmed to "ST. MARY'S".
    static const std::pair<const char*, const char*> kReplacements[] = {
        {"COUNTY", ""},          {"BOROUGH", ""},          {"PARISH", ""},
        {"SAINT", "ST."},        {"MARYS", "MARY'S"},      {"GEORGES", "GEORGE'S"},
        {"OBRIEN", "O'BRIEN"},   {"QUEEN ANNES", "QUEEN ANNE'S"},
    };
    for (const auto& [from, to] : kReplacements) {
        const QString f = QString::fromLatin1(from);
        const qsizetype at = county.indexOf(f);
        if (at >= 0) county.replace(at, f.size(), QString::fromLatin1(to));
    }
    return county.trimmed();
}

ZipAnswer ParseZipPage(const QStringList& lines, const QString& zip) {
    const qsizetype at = answerLine(lines, QStringLiteral("<TD>") + zip);
    if (at == kSiteNotFound) return ZipAnswer{PageKind::NotFound, {}, {}, {}};
    ZipAnswer a;
    // The answer line must have a line before it, which holds the city, and a line after it.
    if (at <= 0 || at + 1 >= lines.size()) return a;

    // Skips two ">" and keeps 30 characters. "KINGS COUNTY, NY" gives the state "NY" (at most
    // three characters after the comma, trimmed) and the county "KINGS".
    const QString countyState = after(after(lines[at + 1], u'>'), u'>').left(30);
    const qsizetype comma = countyState.indexOf(u',');
    if (comma < 0) return a;
    a.kind = PageKind::Found;
    a.state = countyState.mid(comma + 1, 3).trimmed();
    a.county = NormaliseLookupCounty(countyState.left(comma).trimmed());

    // The city is the text after the first ">" of the line before, up to the next "<".
    QString city = after(lines[at - 1], u'>').left(100);
    const qsizetype tag = city.indexOf(u'<');
    if (tag >= 0) city.truncate(tag);
    a.city = city;
    return a;
}

CityAnswer ParseCityPage(const QStringList& lines, const QString& city) {
    const qsizetype at = answerLine(lines, QStringLiteral("<TD CLASS=TDR>") + city);
    if (at == kSiteNotFound) return CityAnswer{PageKind::NotFound, {}};
    CityAnswer a;
    if (at < 0 || at + 2 >= lines.size()) return a;

    const QString& line = lines[at + 2];
    // Starts four characters past the first ">", takes the text after the next ">", and keeps 30
    // characters. Text without a comma is not counted as an answer.
    const QString county = after(line.mid(line.indexOf(u'>') + 4, 100), u'>').left(30);
    const qsizetype comma = county.indexOf(u',');
    if (comma < 0) return a;
    a.kind = PageKind::Found;
    a.county = NormaliseLookupCounty(county.left(comma).trimmed());
    return a;
}

}  // namespace online
