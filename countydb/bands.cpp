/*
 * Converts between amateur band numbers in metres and MHz texts through two fixed integer-keyed
 * tables. Both functions parse their input as a trimmed integer and return an empty text when
 * parsing fails or the number is not a key, so "80" gives "3,5" but "80m" gives "".
 */
#include "countydb/bands.h"

#include <map>

namespace core {

namespace {

// Fails on any text that is not a whole number, such as "3.5", in which case toInt leaves *out at
// zero.
bool toInteger(const QString& text, int* out) {
    bool ok = false;
    *out = text.trimmed().toInt(&ok);
    return ok;
}

}  // namespace

QString BandaToMhz(const QString& band) {
    static const std::map<int, const char*> table = {
        {1, "1"},    {2, "144"}, {3, "3"},   {6, "50"},  {7, "7"},   {10, "28"},  {12, "24"},
        {14, "14"},  {15, "21"}, {17, "18"}, {18, "18"}, {20, "14"}, {21, "21"},  {24, "24"},
        {28, "28"},  {30, "10"}, {40, "7"},  {50, "50"}, {80, "3,5"}, {144, "144"}, {160, "1,8"},
    };
    int n = 0;
    if (!toInteger(band, &n)) return {};
    const auto it = table.find(n);
    return it == table.end() ? QString() : QString::fromLatin1(it->second);
}

QString MhzToBanda(const QString& mhz) {
    static const std::map<int, const char*> table = {
        {1, "160"}, {160, "160"}, {3, "80"},  {80, "80"},  {7, "40"},  {40, "40"},  {10, "30"},
        {30, "30"}, {14, "20"},   {20, "20"}, {17, "17"},  {18, "17"}, {15, "15"},  {21, "15"},
        {12, "12"}, {24, "12"},   {28, "10"}, {29, "10"},  {6, "6"},   {50, "6"},   {2, "2"},
        {144, "2"}, {145, "2"},   {146, "2"},
    };
    QString text = mhz.trimmed();
    // toInteger would reject these decimal forms, so they are turned into their integer keys
    // first: "3.5" becomes 3, which the table maps to "80".
    if (text == QLatin1String("3.5")) text = QStringLiteral("3");
    else if (text == QLatin1String("1.8")) text = QStringLiteral("1");
    int n = 0;
    if (!toInteger(text, &n)) return {};
    const auto it = table.find(n);
    return it == table.end() ? QString() : QString::fromLatin1(it->second);
}

}  // namespace core
