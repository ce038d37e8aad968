#pragma once
// The fixed rules of the automatic import: which county rows an import may touch,
// what happens to LoTW confirmations the user does not take, whether a record
// replaces a county's QSO, and what the county becomes when it does.
#include <QString>

namespace adif {

// The status of a county row as the rules read it.
struct CountyStatus {
    QString w;         // "*", "W", "C"
    QString call;
    QString eqsl;      // "X" or empty
    QString lotw;      // "X" or empty
    QString qslFixed;  // "S" fixed by the user, "N"
};

bool isNeverWorked(const CountyStatus& row);
// Confirmed by a paper card: "C" with neither an eQSL nor a LoTW mark.
bool isPaperConfirmed(const CountyStatus& row);

// A county the selective import offers when it takes only needed counties: never
// worked, worked, or confirmed by eQSL or LoTW (so not by a paper card alone).
bool countyStillNeedsQsl(const CountyStatus& row);

// A row the user fixed stays untouched while its confirmation is a paper card; a
// fixed row confirmed by eQSL or LoTW, and every row not fixed ("N"), may change.
bool importMayTouch(const CountyStatus& row);

// What becomes of a LoTW confirmation when the import does not take LoTW.
enum class LotwReset {
    None,         // no LoTW mark, or LoTW taken
    DropMark,     // confirmed by eQSL as well: stays confirmed by eQSL
    NeverWorked,  // confirmed by LoTW only: back to never worked
};
LotwReset lotwResetFor(const CountyStatus& row, bool lotwTaken);

// The confirmations a record carries (each already tested with isReceived).
struct Confirmations {
    bool paper = false;
    bool eqsl = false;
    bool lotw = false;
};

// Whether the record's QSO replaces the row's:
//   never worked: always; worked: with any confirmation; confirmed by eQSL only: by
//   paper; confirmed by LoTW: by paper or eQSL; confirmed by paper: never.
bool importUpdatesCounty(const CountyStatus& row, const Confirmations& record);

// The kinds written to the list of cards to find.
inline const QString kPaperQsl = QStringLiteral("Paper QSL");
inline const QString kEqsl = QStringLiteral("eQSL");

// The county's new letters when a record replaces its QSO.
struct CountyUpdate {
    QString w;            // "W" or "C"
    QString eqsl;         // "X" or empty
    QString lotw;         // "X" or empty
    QString ConfirmKind;  // kPaperQsl, kEqsl, or empty (worked, or LoTW: no card to find)
    bool confirmed = false;
};
CountyUpdate countyUpdateFor(const Confirmations& record);

}  // namespace adif
