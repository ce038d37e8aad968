#pragma once
// Calls.dat: the known callsigns, one per line after a first line "-----", each line
// ending with CR LF.
// GUI thread. collectWorkedCalls moves cty (its filter, sort and row) and may throw
// DbError; the file is read and written whole, writeCallsFile throwing DbError when it
// cannot. No SQL beyond what cty runs.
#include <QString>
#include <QStringList>

namespace core {

class DataSet;

inline const QString kCallsFileName = QStringLiteral("Calls.dat");
inline const QString kCallsFileHead = QStringLiteral("-----");

// "-----" followed by the calls of the worked (not confirmed) counties of cty, in order
// of call, each call once. Leaves cty unfiltered and unsorted, on its first row.
QStringList collectWorkedCalls(DataSet& cty);
// Writes the lines to the program folder's Calls.dat. Throws DbError when it cannot.
void writeCallsFile(const QStringList& lines);
// The lines of Calls.dat, always beginning with "-----" (also when the file lacks that
// head); a missing file reads as the single line "-----".
QStringList readCallsFile();

}  // namespace core
