#pragma once
// Turns one ADIF record into the values the county database stores: date and time
// in the program's forms, the state code and county from CNTY, the mode and band
// in the program's sets, and the confirmation flags. Two ways exist: the automatic
// import's and the selective import's; they differ where noted.
#include "adif/adif_reader.h"

#include <QHash>
#include <QString>
#include <optional>

namespace adif {

// The values read from one kept record, all text in upper case.
struct AdifQso {
    QString call;
    QString mode;      // SSB, CW, RTTY, JT65, PSK..., DIGI
    QString band;      // wavelength in metres, "20"
    QString date;      // dd/mm/yyyy
    QString time;      // hh.mm
    QString sigla;     // state code
    QString state;     // state name (selective import only)
    QString county;
    QString city;      // from QTH
    QString name;
    QString qslRcvd;
    QString qslSent;
    QString rstRcvd;
    QString rstSent;
    QString eqslRcvd;  // automatic: the value; selective: "X" or empty
    QString lotwRcvd;  // as eqslRcvd
    QString status;    // selective import only: "W" worked, "C" paper card received
};

// Which confirmations the user takes in this import.
struct ReadOptions {
    bool eqsl = true;
    bool lotw = false;
};

// The one test of a QSL_RCVD, EQSL_QSL_RCVD or LOTW_QSL_RCVD value: "Y" (yes) and
// "V" (verified, import only) mean received; "R" (requested), "I", "N" and anything
// else do not.
bool isReceived(const QString& value);

// A record of the United States, Alaska or Hawaii (DXCC 291, 6, 110).
bool isUsaRecord(const AdifRecord& record);
// A USA record that names its county.
bool isUsaCountyRecord(const AdifRecord& record);

// The program's mode for an ADIF mode ("USB" gives "SSB", "JT9" gives "JT65",
// "FT8" gives "DIGI"; an empty mode gives "DIGI").
QString mapMode(const QString& adifMode);
// YYYYMMDD to dd/mm/yyyy.
QString mapDate(const QString& adifDate);
// HHMM or HHMMSS to hh.mm.
QString mapTime(const QString& adifTime);
// The band in metres from FREQ (MHz) for the automatic import; empty when the
// frequency lies on no band the program knows.
QString bandFromFreqAutomatic(const QString& freq);
// The same for the selective import, whose table takes 50 to 54 MHz as 6 m.
QString bandFromFreqSelective(const QString& freq);

struct CntyParts {
    QString sigla;
    QString county;
};
// "MA,MIDDLESEX" and "MA, MIDDLESEX" give MA and MIDDLESEX; "FL,MIAMI-DADE" keeps its
// hyphen. A value without a comma gives no state and the whole value as county.
CntyParts splitCnty(const QString& cnty);

// The automatic import's reading of a record.
AdifQso mapAutomatic(const AdifRecord& record, const ReadOptions& options);
// The same into q, reusing the storage of its texts: a loop over many records then
// builds no new texts.
void mapAutomaticInto(const AdifRecord& record, const ReadOptions& options, AdifQso& q);
// The reasons a record cannot be imported automatically ("Call missing, " ...), in the
// order they are tested; empty when every needed value is there.
QString missingValues(const AdifRecord& record, const AdifQso& qso);

// The selective import's reading of a record; nothing when the record has no county.
// stateNames maps a state code to its name (the WAS table).
std::optional<AdifQso> mapSelective(const AdifRecord& record, const ReadOptions& options,
                                    const QHash<QString, QString>& stateNames);

}  // namespace adif
