#pragma once
// What the state map window reads from and writes to the database: a state's counties
// with their status and seed points, and the state's totals. GUI thread, on the named
// connection; both run SQL and throw core::DbError.
#include "reports/state_map.h"

#include <QString>
#include <vector>

namespace reports {

// The counties of one state with their status and seed point, by county name.
// Throws core::DbError when the database cannot be read.
std::vector<MapCounty> readStateCounties(const QString& connection, const QString& code);

// The state's totals as the map window writes them: T all its counties, W worked or
// confirmed and C confirmed among those with a seed point, R = T - C. A state without
// a WAS row is left alone. Throws core::DbError when the row cannot be written.
void writeStateTotals(const QString& connection, const QString& code, int total, const MapColouring& colouring);

}  // namespace reports
