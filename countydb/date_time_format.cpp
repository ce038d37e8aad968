/*
 * Reads the fixed "dd/mm/yyyy" and "hh.mm" texts back into QDate and QTime, and returns an invalid
 * value when the text does not match the pattern.
 */
#include "countydb/date_time_format.h"

#include <QRegularExpression>

namespace core {

QDate parseDate(const QString& text) {
    // Day and month may have one or two digits, as typed.
    static const QRegularExpression re(QStringLiteral("\\A\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*\\z"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return {};
    // QDate takes year, month, day, so a text that matches but names day 31 of month 2 still
    // yields an invalid QDate.
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

QTime parseTime(const QString& text) {
    // Either "." or ":" separates the fields, so "9:5" gives 09:05; an hour over 23 yields an
    // invalid QTime.
    static const QRegularExpression re(QStringLiteral("\\A\\s*(\\d{1,2})[.:](\\d{1,2})\\s*\\z"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return {};
    return QTime(m.captured(1).toInt(), m.captured(2).toInt());
}

}  // namespace core
