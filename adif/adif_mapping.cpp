#include "adif/adif_mapping.h"

#include "core/bands.h"

namespace adif {

namespace {

// The whole number of MHz before the point of a FREQ ("14.074" gives "14").
QString wholeMhz(const QString& freq) {
    const qsizetype point = freq.indexOf(QLatin1Char('.'));
    return (point < 0 ? freq : freq.left(point)).trimmed();
}

// BAND as written ("20M") to metres; else the band of FREQ.
QString bandOf(const AdifRecord& record, QString (*fromFreq)(const QString&)) {
    QString band = record.value(AdifTag::Band);
    if (!band.isEmpty()) {
        const qsizetype m = band.indexOf(QLatin1Char('M'));
        if (m >= 0) band.remove(m, 1);
        return band;
    }
    return fromFreq(record.value(AdifTag::Freq));
}

// A confirmation report of the LoTW service states LoTW confirmations in QSL_RCVD.
QString lotwValue(const AdifRecord& record) {
    if (record.fromLotwReport() && !record.has(AdifTag::LotwQslRcvd)) return record.value(AdifTag::QslRcvd);
    return record.value(AdifTag::LotwQslRcvd);
}

bool hasLotwValue(const AdifRecord& record) {
    return record.has(AdifTag::LotwQslRcvd) || (record.fromLotwReport() && record.has(AdifTag::QslRcvd));
}

// QSL_RCVD as a paper card: "N" when absent, and always "N" in a LoTW report.
QString paperValue(const AdifRecord& record) {
    if (record.fromLotwReport() || !record.has(AdifTag::QslRcvd)) return QStringLiteral("N");
    return record.value(AdifTag::QslRcvd);
}

// The fields both imports read alike.
AdifQso commonValues(const AdifRecord& record) {
    AdifQso q;
    q.call = record.value(AdifTag::Call);
    q.mode = mapMode(record.value(AdifTag::Mode));
    q.date = mapDate(record.value(AdifTag::QsoDate));
    const CntyParts parts = splitCnty(record.value(AdifTag::Cnty));
    q.sigla = parts.sigla;
    q.county = parts.county;
    q.city = record.value(AdifTag::Qth);
    q.name = record.value(AdifTag::Name);
    q.qslRcvd = paperValue(record);
    q.qslSent = record.value(AdifTag::QslSent);
    q.rstRcvd = record.value(AdifTag::RstRcvd);
    q.rstSent = record.value(AdifTag::RstSent);
    return q;
}

}  // namespace

bool isReceived(const QString& value) {
    return value == QLatin1String("Y") || value == QLatin1String("V");
}

bool isUsaCountyRecord(const AdifRecord& record) { return record.has(AdifTag::Cnty) && isUsaRecord(record); }

bool isUsaRecord(const AdifRecord& record) {
    return record.valueIs(AdifTag::Dxcc, QLatin1StringView("291")) || record.valueIs(AdifTag::Dxcc, QLatin1StringView("6")) ||
           record.valueIs(AdifTag::Dxcc, QLatin1StringView("110"));
}

QString mapMode(const QString& adifMode) {
    const QStringView m(adifMode);
    if (m == u"SSTV" || m == u"AM" || m == u"FM" || m.mid(1, 2) == u"SB") return QStringLiteral("SSB");
    if (m.contains(u"JT")) return QStringLiteral("JT65");
    if (m == u"SSB" || m == u"CW" || m == u"RTTY" || m == u"JT65" || m.startsWith(u"PSK")) return adifMode;
    return QStringLiteral("DIGI");
}

QString mapDate(const QString& adifDate) {
    const QStringView d(adifDate);
    QString out;
    out.reserve(10);
    return out.append(d.mid(6, 2)).append(u'/').append(d.mid(4, 2)).append(u'/').append(d.left(4));
}

QString mapTime(const QString& adifTime) {
    const QStringView t(adifTime);
    QString out;
    out.reserve(5);
    return out.append(t.left(2)).append(u'.').append(t.mid(2, 2));
}

QString bandFromFreqAutomatic(const QString& freq) {
    return core::MhzToBanda(wholeMhz(freq));
}

QString bandFromFreqSelective(const QString& freq) {
    bool ok = false;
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
    const qsizetype comma = cnty.indexOf(QLatin1Char(','));
    if (comma < 0) return {QString(), cnty.trimmed()};
    const QStringView v(cnty);
    return {v.left(comma).trimmed().toString(), v.mid(comma + 1).trimmed().toString()};
}

AdifQso mapAutomatic(const AdifRecord& record, const ReadOptions& options) {
    AdifQso q = commonValues(record);
    q.band = bandOf(record, bandFromFreqAutomatic);
    q.time = mapTime(record.value(AdifTag::TimeOn));
    if (options.eqsl && record.has(AdifTag::EqslQslRcvd)) q.eqslRcvd = record.value(AdifTag::EqslQslRcvd);
    if (options.lotw && hasLotwValue(record)) q.lotwRcvd = lotwValue(record);
    return q;
}

QString missingValues(const AdifRecord& record, const AdifQso& qso) {
    QString reasons;
    if (qso.call.isEmpty()) reasons += QStringLiteral("Call missing, ");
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
    AdifQso q = commonValues(record);
    if (q.county.isEmpty()) return std::nullopt;
    q.band = bandOf(record, bandFromFreqSelective);
    const QString timeOff = record.value(AdifTag::TimeOff);
    q.time = mapTime(timeOff.isEmpty() ? record.value(AdifTag::TimeOn) : timeOff);
    q.state = stateNames.value(q.sigla);
    q.status = isReceived(q.qslRcvd) ? QStringLiteral("C") : QStringLiteral("W");
    const QString defaultReport = q.mode == QLatin1String("SSB") ? QStringLiteral("59") : QStringLiteral("599");
    if (q.rstRcvd.isEmpty()) q.rstRcvd = defaultReport;
    if (q.rstSent.isEmpty()) q.rstSent = defaultReport;
    if (q.status == QLatin1String("W")) {
        if (options.eqsl && isReceived(record.value(AdifTag::EqslQslRcvd))) q.eqslRcvd = QStringLiteral("X");
        if (options.lotw && isReceived(lotwValue(record))) q.lotwRcvd = QStringLiteral("X");
    }
    return q;
}

}  // namespace adif
