#pragma once
// The rules of logging a QSO by hand: the county status texts, what Save does by the
// county's status and the ticked confirmation boxes, and what it writes.
#include <QString>
#include <optional>

namespace logbook {

// "New County!", "Worked County!" or "Confirmed County!" for a status letter.
QString countyStatusText(const QString& w);

// The confirmation boxes of the entry panel. A LoTW box that is hidden counts as unticked.
struct ConfirmBoxes {
    bool paper = false;
    bool eqsl = false;
    bool lotw = false;
    bool fix = false;
};

// The chosen county's row as Save reads it.
struct CountyRow {
    QString county, state, sigla, w, eqsl, lotw, call, mode, band, data;
};

enum class SaveStep {
    Go,             // log the QSO
    AskWorked,      // ask; Yes logs it, No resets the panel (default Yes)
    AskConfirmed,   // ask; Yes logs it, No resets the panel (default No)
    ShowConfirmed,  // tell, with OK only, and reset the panel
    Nothing,        // no known status: store nothing
};

struct SaveDecision {
    SaveStep step = SaveStep::Go;
    QString text;  // the question or the message
};

// What Save does with a county of this status and these boxes; lotwCounts says whether
// LoTW confirmations count (the LoTW box is shown).
SaveDecision decideSave(const CountyRow& county, const ConfirmBoxes& boxes, bool lotwCounts);

// "Worked", "Confirmed by paper QSL", "Confirmed by eQSL" or "Confirmed by LOTW".
QString confirmKindText(const ConfirmBoxes& boxes);
// The final question before anything is stored.
QString storeQuestion(const QString& call, const QString& county, const QString& state, const ConfirmBoxes& boxes);

// The status fields Save writes into the county's row; an empty optional keeps the value.
struct CountyStatusWrite {
    QString w;
    std::optional<QString> eqsl;
    std::optional<QString> lotw;
    QString qslFixed;
};
CountyStatusWrite countyStatusFor(const ConfirmBoxes& boxes);

// Checks the time text of the entry panel ("hh.mm", blanks where nothing was typed).
// Returns the message to show, or an empty text when the time is good.
QString timeTextProblem(const QString& time);

}  // namespace logbook
