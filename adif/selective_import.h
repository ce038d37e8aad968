#pragma once
// The selective import: the QSOs of an ADIF file read into the temporary table
// MY_PASS (the columns of COUNTY), each also written to LOG, then taken into COUNTY
// one at a time by the user. Here are the table, its reading, its list of counties
// and the rule that decides what an Import of one QSO does.
#include "adif/adif_mapping.h"
#include "adif/automatic_import.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace adif {

inline const QString kPassTable = QStringLiteral("MY_PASS");

// Creates MY_PASS empty with the columns of COUNTY, dropping one left from an
// earlier run first. Throws core::DbError.
void createPassTable(const QSqlDatabase& db);
// Drops MY_PASS when it exists. Throws core::DbError.
void dropPassTable(const QSqlDatabase& db);

struct SelectiveReadSetup {
    QSqlDatabase db;
    ReadOptions options;      // the confirmations taken (already tested against the file's tags)
    bool onlyNeeded = false;  // only counties in COUNTY that are not confirmed by paper QSL only
    std::function<void(const ImportProgress&)> progress;  // a few times per second
    ImportBatching batching;
    qsizetype lines = -1;  // the file's lines when already counted
    // When given, receives a line for each QSO stored with a value cut to its column
    // (the layout of the error report's line), once that QSO's batch is committed.
    QStringList* shortened = nullptr;
    // When given, receives a line for each QSO not read because it has no call (the
    // layout of the automatic import's line for it).
    QStringList* notRead = nullptr;
    // When given, receives a line for each QSO stored with a value read as Latin-1 (not
    // UTF-8 text), once that QSO's batch is committed.
    QStringList* latin1 = nullptr;
};

// Creates MY_PASS afresh and reads the USA county records of the ADIF text into it,
// writing each QSO to LOG as well, in transactions of setup.batching. A QSO without a
// call is not read and is told through setup.notRead. The error report
// of the last automatic import is left as it is; the QSOs stored with a value cut to
// its column are told through setup.shortened. Returns the rows written. Throws
// core::DbError or ImportError; then the batches committed before stay. A text that
// changes while it is read (text.changed()) ends with the QSOs read before.
int readIntoPassTable(AdifSource& text, const SelectiveReadSetup& setup);
int readIntoPassTable(const QByteArray& data, const SelectiveReadSetup& setup);

struct PassCounty {
    QString sigla;
    QString county;
    // As the list shows it: "MA - MIDDLESEX".
    QString text() const { return sigla + QStringLiteral(" - ") + county; }
};
// The distinct counties of MY_PASS, by state and then county.
std::vector<PassCounty> passCounties(const QSqlDatabase& db);

// The fields of a QSO of the file and of the county's QSO that tell whether they are
// the same QSO.
inline constexpr std::array<const char*, 8> kSameQsoFields = {"call", "data", "mode", "county", "band", "w", "EQSL", "LOTW"};
// The fields an Import copies from MY_PASS into the county, in this order.
inline constexpr std::array<const char*, 11> kImportedFields = {"call", "data", "city", "band", "mode", "w",
                                                                "UTC",  "EQSL", "LOTW", "RSTR", "RSTS"};

// Status letters of the comparison: 'N' never worked, 'W' worked, 'C' confirmed by
// paper QSL, 'E' by eQSL, 'L' by LoTW; 0 for a w letter that is none of "*", "W", "C".
char storedStatus(const QString& w, const QString& eqsl, const QString& lotw);  // a county's row
char fileStatus(const QString& w, const QString& eqsl, const QString& lotw);    // a row of MY_PASS (never 'N')
// "Worked", "Confirmed by paper QSL", "Confirmed by eQSL", "Confirmed by LOTW".
QString fileStatusText(char status);

// What Import does with a QSO of the file for a county.
struct SelectiveDecision {
    enum Action { Nothing, Import, Refuse, Ask };
    Action action = Nothing;
    QString message;      // of a refusal or a question
    QString ConfirmKind;  // the kind written to QSLToFind.txt when imported; empty for none
};
SelectiveDecision decideSelectiveImport(char stored, char file);

}  // namespace adif
