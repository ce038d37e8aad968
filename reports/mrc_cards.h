#pragma once
// What the MRC confirmation cards print and how: the QSOs of one worked station that
// the print panel's call search selects, the station's base call and the calls that
// do not share it, the station status marks, the card pictures of the card window and
// the names of their bitmap files.
#include "reports/report_choice.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

namespace reports {

// What the print panel passes to the cards: its MRC call search and the station row.
struct MrcChoice {
    QString search;     // the typed call: the cards print the worked counties whose call begins with it
    QString stateCode;  // empty on the all-states tab; else the tab's two-letter code
    QString stationCall;  // INFO.CALL
    QString award;        // INFO.award, the user's own award number
};

// Fills the station call and award number from INFO. Throws core::DbError when the
// database cannot be read.
void readMrcStation(const QString& connection, MrcChoice& choice);

// The selected QSOs: the worked counties (of the tab's state) whose call begins with
// the search text, in the order of their calls. "*" and "?" in the search text stand
// for any run of characters and any one character, as in the panel's grid.
SqlText mrcQuery(const MrcChoice& choice);

// One QSO of a card.
struct MrcRow {
    QString call;
    QString data;
    QString utc;
    QString band;
    QString mode;
    QString rstr;
    QString sigla;
    QString county;
};
// The rows of mrcQuery(). Throws core::DbError when the database cannot be read.
std::vector<MrcRow> readMrcRows(const MrcChoice& choice, const QString& connection);

// The station's base call: the call with the first "/P", then the first "/M", then for
// each digit d from 0 to 9 the first "/d" and then the first "/Wd" removed.
QString mrcBaseCall(const QString& call);

// The calls (in their order) that do not contain the base call of the first one.
QStringList mrcDifferingCalls(const QStringList& calls);
// The question before printing cards for calls that seem to belong to other stations.
QString mrcDifferingCallsQuestion(const QString& baseCall, const QStringList& differing);

// The station status as the banded cards print it: "Mobile", "Portable" or "Fixed".
QString mrcLayoutStatus(const QString& call);
// The station status as the drawn cards print it: "/P", "/M" or "Fix.".
QString mrcCardStatus(const QString& call);

// The card window's cards: up to 5 of 8 QSOs each.
constexpr int kMrcCardsMax = 5;
constexpr int kMrcQsosPerCard = 8;
constexpr int kMrcCardWidth = 504;
constexpr int kMrcCardHeight = 306;

// One drawn card: the worked station, the user's station and the card's QSOs.
struct MrcCard {
    QString cardCall;  // base call of the first selected QSO
    QString stationCall;
    QString award;
    std::vector<MrcRow> rows;  // at most kMrcQsosPerCard
};
// How many cards the window draws for n selected QSOs: one for every 8, at most 5.
int mrcCardCount(int qsos);
// The card whose first QSO is rows[offset], with up to 8 QSOs; its card call is the
// base call of the first selected QSO.
MrcCard mrcCard(const std::vector<MrcRow>& rows, int offset, const QString& stationCall, const QString& award);

// The blank card that every card is drawn on (504 x 306, 24 bits per pixel).
QImage blankMrcCard();
// The card drawn on a fresh blank card.
QImage drawMrcCard(const MrcCard& card);
// The top of QSO line i (0 to 7) on a drawn card, in pixels.
constexpr int mrcCardLineTop(int i) { return 104 + 20 * i; }

// The folder of the card bitmaps: the program's "MRCs" folder.
QString mrcFolder();
// The call as it stands in the bitmaps' names: every character that cannot stand in a
// file name ("/", "\\", ":", ...) becomes "_".
QString mrcFileCall(const QString& cardCall);
// The bitmap of card n: MRCs/<call>_MRC<n>.bmp.
QString mrcBitmapName(const QString& cardCall, int n);
QString mrcBitmapPath(const QString& cardCall, int n);

}  // namespace reports
