#pragma once
// The program's fixed date and time texts: dates "dd/mm/yyyy", QSO times "hh.mm".
// No locale or regional setting changes them.
// Pure functions: any thread, no SQL, nothing thrown.
#include <QDate>
#include <QString>
#include <QTime>

namespace core {

inline const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
inline const QString kTimeFormat = QStringLiteral("hh.mm");

inline QString dateText(const QDate& d) { return d.toString(kDateFormat); }
inline QString timeText(const QTime& t) { return t.toString(kTimeFormat); }
// An invalid QDate / QTime when the text is not a valid date / time.
QDate parseDate(const QString& text);
QTime parseTime(const QString& text);

}  // namespace core
