/*
 * Decides from a county row's letters whether the automatic import may change the row, whether a
 * record's QSO replaces the county's QSO, and what letters the county then gets. Each function
 * only tests the values it is given, and "X" marks an eQSL or LoTW confirmation.
 */
#include "adif/import_rules.h"

namespace adif {

namespace {
const QString kX = QStringLiteral("X");
}

bool isNeverWorked(const CountyStatus& row) { return row.call.trimmed().isEmpty(); }

bool isPaperConfirmed(const CountyStatus& row) {
    return row.w == QLatin1String("C") && row.eqsl != kX && row.lotw != kX;
}

bool countyStillNeedsQsl(const CountyStatus& row) {
    return row.w == QLatin1String("*") || row.w == QLatin1String("W") || row.eqsl == kX || row.lotw == kX;
}

bool importMayTouch(const CountyStatus& row) {
    if (row.qslFixed == QLatin1String("N")) return true;
    return row.qslFixed == QLatin1String("S") && (row.eqsl == kX || row.lotw == kX);
}

LotwReset lotwResetFor(const CountyStatus& row, bool lotwTaken) {
    if (lotwTaken || row.lotw != kX) return LotwReset::None;
    return row.eqsl == kX ? LotwReset::DropMark : LotwReset::NeverWorked;
}

bool importUpdatesCounty(const CountyStatus& row, const Confirmations& record) {
    // The paper test comes first: a "C" row with neither mark is never replaced, whatever the
    // record carries.
    if (isPaperConfirmed(row)) return false;
    if (isNeverWorked(row)) return true;
    const bool worked = row.w == QLatin1String("W");
    const bool byEqsl = row.eqsl == kX;
    const bool byLotw = row.lotw == kX;
    if (record.lotw && worked) return true;
    if (record.eqsl && (worked || byLotw)) return true;
    if (record.paper && (worked || byEqsl || byLotw)) return true;
    return false;
}

CountyUpdate countyUpdateFor(const Confirmations& record) {
    CountyUpdate u;
    u.w = QStringLiteral("W");
    // Paper wins over eQSL, and eQSL over LoTW, so a record with both eQSL and LoTW gets "C", eqsl
    // "X" and an empty lotw; LoTW alone leaves ConfirmKind empty.
    if (record.paper) {
        u.w = QStringLiteral("C");
        u.ConfirmKind = kPaperQsl;
    } else if (record.eqsl) {
        u.w = QStringLiteral("C");
        u.eqsl = kX;
        u.ConfirmKind = kEqsl;
    } else if (record.lotw) {
        u.w = QStringLiteral("C");
        u.lotw = kX;
    }
    u.confirmed = u.w == QLatin1String("C");
    return u;
}

}  // namespace adif
