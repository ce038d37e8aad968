/*
 * Turns one ADIF record into an AdifQso for the two imports. commonValuesInto fills the fields
 * both imports share. mapAutomaticInto and mapSelective then add band, time and confirmations each
 * in its own way, and each hands bandInto its own function for finding the band from FREQ. A
 * scratch text carries each raw value until it is converted. The automatic path keeps one scratch
 * per thread and writes into the caller's AdifQso, so repeated calls refill the same texts rather
 * than build new ones.
 */
#include "adif/adif_mapping.h"

#include "countydb/bands.h"
#include "widgets/field_chars.h"

#include <algorithm>

namespace adif {

namespace {

// The whole number of MHz before the point of a FREQ ("14.074" gives "14").
QString wholeMhz(const QString& freq) {
    const qsizetype point = freq.indexOf(QLatin1Char('.'));
    // With no point the whole value is taken, and blanks are trimmed after the cut, so " 7.030"
    // gives "7".
    return (point < 0 ? freq : freq.left(point)).trimmed();
}

// text's characters put into out, in out's own storage when it has it.
void setText(QString& out, QStringView text) {
    // Sizing out first makes the copy fill exactly text.size() characters of out's own buffer.
    out.resize(text.size());
    std::copy(text.begin(), text.end(), out.data());
}

// A confirmation report of the LoTW service states LoTW confirmations in QSL_RCVD.
AdifTag lotwTag(const AdifRecord& record) {
    // A LoTW report record without LOTW_QSL_RCVD reads QSL_RCVD; every other record reads
    // LOTW_QSL_RCVD.
    return record.fromLotwReport() && !record.has(AdifTag::LotwQslRcvd) ? AdifTag::QslRcvd : AdifTag::LotwQslRcvd;
}

// True exactly when the tag that lotwTag picks is present, so the two are used together.
bool hasLotwValue(const AdifRecord& record) {
    return record.has(AdifTag::LotwQslRcvd) || (record.fromLotwReport() && record.has(AdifTag::QslRcvd));
}

// The program's mode for an ADIF mode: one of its fixed names, or the mode itself.
QStringView modeOf(QStringView m) {
    // "USB", "LSB" and "SSB" all have "SB" at positions 1 and 2. The JT test comes before the
    // pass-through, so "JT9" becomes "JT65".
    if (m == u"SSTV" || m == u"AM" || m == u"FM" || m.mid(1, 2) == u"SB") return u"SSB";
    if (m.contains(u"JT")) return u"JT65";
    // These names come back as a view of m itself, which mapMode detects by its data pointer.
    if (m == u"SSB" || m == u"CW" || m == u"RTTY" || m == u"JT65" || m.startsWith(u"PSK")) return m;
    return u"DIGI";
}

void dateInto(QStringView adifDate, QString& out) {
    out.resize(0);
    // Fixed offsets take the YYYYMMDD form; out is emptied and refilled rather than replaced.
    out.append(adifDate.mid(6, 2)).append(u'/').append(adifDate.mid(4, 2)).append(u'/').append(adifDate.left(4));
}

void timeInto(QStringView adifTime, QString& out) {
    out.resize(0);
    // Seconds of HHMMSS are dropped: "140530" gives "14.05".
    out.append(adifTime.left(2)).append(u'.').append(adifTime.mid(2, 2));
}

void cntyInto(QStringView cnty, QString& sigla, QString& county) {
    // Only the first comma splits, so "A,B,C" gives "A" and "B,C".
    const qsizetype comma = cnty.indexOf(u',');
    setText(sigla, comma < 0 ? QStringView() : cnty.left(comma).trimmed());
    setText(county, (comma < 0 ? cnty : cnty.mid(comma + 1)).trimmed());
}

// The fields both imports read alike, into q; scratch holds values on their way.
void commonValuesInto(const AdifRecord& record, AdifQso& q, QString& scratch) {
    record.valueInto(AdifTag::Call, q.call);
    // A call keeps only what a typed call may hold.
    q.call.removeIf([](QChar c) { return !core::isCallChar(c); });
    // MODE, QSO_DATE and CNTY go through scratch because their fields take a converted value, not
    // the raw one.
    record.valueInto(AdifTag::Mode, scratch);
    setText(q.mode, modeOf(scratch));
    record.valueInto(AdifTag::QsoDate, scratch);
    dateInto(scratch, q.date);
    record.valueInto(AdifTag::Cnty, scratch);
    cntyInto(scratch, q.sigla, q.county);
    record.valueInto(AdifTag::Qth, q.city);
    record.valueInto(AdifTag::Name, q.name);
    // QSL_RCVD as a paper card: "N" when absent, and always "N" in a LoTW report.
    if (record.fromLotwReport() || !record.has(AdifTag::QslRcvd)) setText(q.qslRcvd, u"N");
    else record.valueInto(AdifTag::QslRcvd, q.qslRcvd);
    record.valueInto(AdifTag::QslSent, q.qslSent);
    record.valueInto(AdifTag::RstRcvd, q.rstRcvd);
    record.valueInto(AdifTag::RstSent, q.rstSent);
}

// BAND as written ("20M") to metres, into band; else the band of FREQ.
void bandInto(const AdifRecord& record, QString (*fromFreq)(const QString&), QString& band, QString& scratch) {
    record.valueInto(AdifTag::Band, band);
    if (!band.isEmpty()) {
        // Only the first 'M' is removed. A present, non-empty BAND wins, and FREQ is never read
        // then.
        const qsizetype m = band.indexOf(QLatin1Char('M'));
        if (m >= 0) band.remove(m, 1);
        return;
    }
    record.valueInto(AdifTag::Freq, scratch);
    setText(band, fromFreq(scratch));
}

}  // namespace

bool isReceived(const QString& value) {
    // Values from valueInto are already trimmed and upper-cased, so a file's "y" counts too.
    return value == QLatin1String("Y") || value == QLatin1String("V");
}

// A CNTY that is present but empty still counts here.
bool isUsaCountyRecord(const AdifRecord& record) { return record.has(AdifTag::Cnty) && isUsaRecord(record); }

bool isUsaRecord(const AdifRecord& record) {
    return record.valueIs(AdifTag::Dxcc, QLatin1StringView("291")) || record.valueIs(AdifTag::Dxcc, QLatin1StringView("6")) ||
           record.valueIs(AdifTag::Dxcc, QLatin1StringView("110"));
}

QString mapMode(const QString& adifMode) {
    const QStringView mode = modeOf(adifMode);
    // When the pointers match, modeOf passed the mode through, and the input itself is returned.
    return mode.data() == adifMode.data() ? adifMode : mode.toString();
}

QString mapDate(const QString& adifDate) {
    QString out;
    dateInto(adifDate, out);
    return out;
}

QString mapTime(const QString& adifTime) {
    QString out;
    timeInto(adifTime, out);
    return out;
}

QString bandFromFreqAutomatic(const QString& freq) {
    return core::MhzToBanda(wholeMhz(freq));
}

QString bandFromFreqSelective(const QString& freq) {
    bool ok = false;
    // An empty or non-numeric FREQ fails toInt and gives no band. "52.5" gives 52, which gives
    // "6"; "5.3" gives 5, which lies in no range.
    const int mhz = wholeMhz(freq).toInt(&ok);
    if (!ok) return {};
    struct Range {
        int from, to;
        const char* band;
    };
    static const Range table[] = {
        {1, 1, "160"}, {3, 3, "80"},  {7, 7, "40"},  {10, 10, "30"}, {14, 14, "20"},  {18, 18, "17"},
        {21, 21, "15"}, {24, 24, "12"}, {28, 29, "10"}, {50, 54, "6"}, {144, 146, "2"},
    };
    for (const Range& r : table)
        if (mhz >= r.from && mhz <= r.to) return QString::fromLatin1(r.band);
    return {};
}

CntyParts splitCnty(const QString& cnty) {
    CntyParts parts;
    cntyInto(cnty, parts.sigla, parts.county);
    return parts;
}

AdifQso mapAutomatic(const AdifRecord& record, const ReadOptions& options) {
    AdifQso q;
    mapAutomaticInto(record, options, q);
    return q;
}

void mapAutomaticInto(const AdifRecord& record, const ReadOptions& options, AdifQso& q) {
    // Kept across calls so its storage is reused for every record on this thread.
    thread_local QString scratch;
    commonValuesInto(record, q, scratch);
    bandInto(record, bandFromFreqAutomatic, q.band, scratch);
    record.valueInto(AdifTag::TimeOn, scratch);
    timeInto(scratch, q.time);
    if (options.eqsl && record.has(AdifTag::EqslQslRcvd)) record.valueInto(AdifTag::EqslQslRcvd, q.eqslRcvd);
    else q.eqslRcvd.resize(0);
    if (options.lotw && hasLotwValue(record)) record.valueInto(lotwTag(record), q.lotwRcvd);
    else q.lotwRcvd.resize(0);
    // state and status belong to the selective import and are cleared for the same reason.
    q.state.resize(0);
    q.status.resize(0);
}

QString missingValues(const AdifRecord& record, const AdifQso& qso) {
    QString reasons;
    if (qso.call.isEmpty()) reasons += QStringLiteral("Call missing, ");
    // Mode, date and time are tested on the record, because their mapped forms are never empty:
    // mode falls back to "DIGI", and date and time always hold their separators.
    if (record.valueEmpty(AdifTag::Mode)) reasons += QStringLiteral("Mode missing, ");
    if (qso.band.isEmpty()) reasons += QStringLiteral("Band missing, ");
    if (record.valueEmpty(AdifTag::QsoDate)) reasons += QStringLiteral("QSO date missing, ");
    if (record.valueEmpty(AdifTag::TimeOn)) reasons += QStringLiteral("Time QSO missing, ");
    if (qso.sigla.isEmpty()) reasons += QStringLiteral("US State missing, ");
    if (qso.county.isEmpty()) reasons += QStringLiteral("County name missing, ");
    if (qso.qslRcvd.isEmpty()) reasons += QStringLiteral("QSL received missing, ");
    return reasons;
}

std::optional<AdifQso> mapSelective(const AdifRecord& record, const ReadOptions& options,
                                    const QHash<QString, QString>& stateNames) {
    AdifQso q;
    QString scratch;
    commonValuesInto(record, q, scratch);
    // A record without a county is given up before any further work is done.
    if (q.county.isEmpty()) return std::nullopt;
    bandInto(record, bandFromFreqSelective, q.band, scratch);
    const QString timeOff = record.value(AdifTag::TimeOff);
    // An empty or absent TIME_OFF falls back to TIME_ON.
    q.time = mapTime(timeOff.isEmpty() ? record.value(AdifTag::TimeOn) : timeOff);
    // An unknown code gives an empty state.
    q.state = stateNames.value(q.sigla);
    // A LoTW report always has qslRcvd "N" and so is "W".
    q.status = isReceived(q.qslRcvd) ? QStringLiteral("C") : QStringLiteral("W");
    // SSB gets "59" and every other mode "599".
    const QString defaultReport = q.mode == QLatin1String("SSB") ? QStringLiteral("59") : QStringLiteral("599");
    if (q.rstRcvd.isEmpty()) q.rstRcvd = defaultReport;
    if (q.rstSent.isEmpty()) q.rstSent = defaultReport;
    // The "X" marks are set only for QSOs without a paper card; otherwise those fields stay empty
    // in the new q.
    if (q.status == QLatin1String("W")) {
        if (options.eqsl && isReceived(record.value(AdifTag::EqslQslRcvd))) q.eqslRcvd = QStringLiteral("X");
        if (options.lotw && isReceived(record.value(lotwTag(record)))) q.lotwRcvd = QStringLiteral("X");
    }
    return q;
}

}  // namespace adif
