// One input for the fuzzing of the ADIF reader and the mapping of both imports:
// whatever the bytes, reading ends, looks at each byte a bounded number of times,
// moves forward, and gives values without control characters; and read in small
// pieces, as files are, it gives what it gives over the bytes held whole.
#include "adif/adif_mapping.h"
#include "adif/adif_reader.h"
#include "adif/county_names.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>

namespace {

// Aborts the process when a property fails, so the fuzzer records the input as a crash; the
// message on stderr names the property that broke.
void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "ADIF fuzz: %s\n", what);
    std::abort();
}

void checkText(const QString& text) {
    // Tab, carriage return and line feed are the only characters below 0x20 a value may hold; an
    // empty text passes.
    for (const QChar c : text)
        check(c.unicode() >= 0x20 || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'),
              "a control character in a value");
}

void checkQso(const adif::AdifQso& q) {
    // Each of the seventeen text fields of a mapped QSO is checked; a field left out of this list
    // goes unchecked.
    for (const QString* v : {&q.call, &q.mode, &q.band, &q.date, &q.time, &q.sigla, &q.state, &q.county, &q.city, &q.name,
                             &q.qslRcvd, &q.qslSent, &q.rstRcvd, &q.rstSent, &q.eqslRcvd, &q.lotwRcvd, &q.status})
        checkText(*v);
}

bool sameQso(const adif::AdifQso& a, const adif::AdifQso& b) {
    // Compares the same seventeen fields that checkQso looks at, so a reused and a fresh mapping
    // must agree on each of them.
    return a.call == b.call && a.mode == b.mode && a.band == b.band && a.date == b.date && a.time == b.time &&
           a.sigla == b.sigla && a.state == b.state && a.county == b.county && a.city == b.city && a.name == b.name &&
           a.qslRcvd == b.qslRcvd && a.qslSent == b.qslSent && a.rstRcvd == b.rstRcvd && a.rstSent == b.rstSent &&
           a.eqslRcvd == b.eqslRcvd && a.lotwRcvd == b.lotwRcvd && a.status == b.status;
}

// The bytes read through readAt in pieces of a few bytes, as a file is read.
class Pieces : public adif::AdifSource {
public:
    // The source reports the input's full size, the piece size and twice the piece to
    // readInPieces; a piece of 3 gives the call (size, 3, 6).
    Pieces(const QByteArray& bytes, qsizetype piece) : bytes_(bytes) { readInPieces(bytes.size(), piece, 2 * piece); }

protected:
    qint64 readAt(qint64 offset, char* to, qint64 count) override {
        // n is the bytes left after offset, clamped to the range 0 to count, so a read at or past
        // the end copies nothing and returns 0; 10 bytes, offset 8 and count 5 give 2.
        const qint64 n = std::clamp<qint64>(bytes_.size() - offset, 0, count);
        std::memcpy(to, bytes_.constData() + offset, static_cast<size_t>(n));
        return n;
    }

private:
    // A reference, so the array passed in must outlive this source; in the target both live in the
    // same call.
    const QByteArray& bytes_;
};

QStringList everyValue(adif::AdifReader& reader) {
    QStringList out;
    adif::AdifRecord record;
    while (reader.next(record)) {
        // Each record adds its begin and end offsets, then one text per tag, so equal lists mean
        // the same records with the same values at the same positions; a record from 0 to 42 adds
        // "0-42".
        out << QString::number(reader.recordBegin()) + QLatin1Char('-') + QString::number(reader.offset());
        for (int t = 0; t < adif::kAdifTagCount; ++t) out << record.value(static_cast<adif::AdifTag>(t));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // fromRawData wraps the fuzzer's bytes without copying them, so data is valid only while this
    // call runs.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    // Static, so the table is built once and shared by every input.
    static const QHash<QString, QString> states{{QStringLiteral("MA"), QStringLiteral("MASSACHUSETTS")}};
    adif::AdifReader reader(data);
    adif::AdifRecord record;
    adif::AdifQso reused;
    // Starts below every offset, so a first record ending at 0 still passes the forward check.
    qsizetype last = -1;
    while (reader.next(record)) {
        // Offsets must strictly rise and stay within the input, so an input of n bytes gives at
        // most n + 1 records.
        check(reader.offset() > last && reader.offset() <= data.size(), "the reader did not move forward");
        check(reader.recordBegin() <= reader.offset(), "a record that begins after its end");
        last = reader.offset();
        for (int t = 0; t < adif::kAdifTagCount; ++t) checkText(record.value(static_cast<adif::AdifTag>(t)));
        const adif::AdifQso automatic = adif::mapAutomatic(record, {true, true});
        checkQso(automatic);
        // Mapping into the texts of the records before gives the same values.
        adif::mapAutomaticInto(record, {true, true}, reused);
        check(sameQso(reused, automatic), "the mapping into reused texts differs");
        checkText(adif::missingValues(record, automatic));
        checkText(adif::NormaliseCountyName(automatic.county));
        if (const auto selective = adif::mapSelective(record, {true, true}, states)) checkQso(*selective);
    }
    // Allows 8 looks per byte plus 64; a 100-byte input may be examined at most 864 times, so
    // rescanning the bytes again and again fails.
    check(reader.bytesExamined() <= 8 * data.size() + 64, "the reader looked at the bytes too many times");
    const adif::AdifFileSummary summary = adif::summariseAdif(data);
    check(summary.lines >= 0, "a negative line count");

    adif::AdifReader whole(data);
    const QStringList expected = everyValue(whole);
    // The piece sizes run 1 to 13 here and 1 to 7 below, taken from the input size, so different
    // inputs split at different places; a 20-byte input gives pieces of 8, then 7.
    Pieces pieces(data, 1 + static_cast<qsizetype>(size % 13));
    adif::AdifReader inPieces(pieces);
    check(everyValue(inPieces) == expected, "reading in pieces gives other records");
    Pieces again(data, 1 + static_cast<qsizetype>(size % 7));
    const adif::AdifFileSummary piecesSummary = adif::summariseAdif(again);
    check(piecesSummary.lines == summary.lines && piecesSummary.eqslTag == summary.eqslTag &&
              piecesSummary.lotwTag == summary.lotwTag && piecesSummary.lotwReport == summary.lotwReport,
          "the summary of the pieces differs");
    return 0;
}
