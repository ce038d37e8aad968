// Reading ADIF records and mapping their values, on both import paths.
#include "adif/adif_mapping.h"
#include "adif/adif_reader.h"
#include "support/qt_print.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>

namespace {

using adif::AdifQso;
using adif::AdifReader;
using adif::AdifRecord;
using adif::AdifTag;

// Looks up an AdifQso member by the short key used in the case strings ("qsl" is qslRcvd, "rstr"
// is rstRcvd, and so on). The table holds pointers into q, so it is only good while q lives.
QString fieldOf(const AdifQso& q, const QString& key) {
    const std::pair<const char*, const QString*> fields[] = {
        {"call", &q.call},       {"mode", &q.mode},       {"band", &q.band},         {"date", &q.date},
        {"time", &q.time},       {"sigla", &q.sigla},     {"state", &q.state},       {"county", &q.county},
        {"city", &q.city},       {"name", &q.name},       {"qsl", &q.qslRcvd},       {"qslSent", &q.qslSent},
        {"rstr", &q.rstRcvd},    {"rsts", &q.rstSent},    {"eqsl", &q.eqslRcvd},     {"lotw", &q.lotwRcvd},
        {"status", &q.status},
    };
    for (const auto& [name, value] : fields)
        if (key == QLatin1String(name)) return *value;
    // An unknown key is a non-fatal failure, so a mistyped key in a case string fails the test
    // instead of passing unnoticed. The empty string returned is still compared by the caller.
    ADD_FAILURE() << "unknown field " << key.toStdString();
    return {};
}

// "skipped", or "field=value;field=value" checked against the first kept record.
void expectFields(const std::optional<AdifQso>& qso, const char* expected, const char* path, const char* what) {
    // Every failure inside this call is reported with the case name and which import path produced
    // it.
    SCOPED_TRACE(std::string(what) + " (" + path + ")");
    // "skipped" means the path kept no record at all, so only the absence of a QSO is checked.
    if (QLatin1String(expected) == QLatin1String("skipped")) {
        EXPECT_FALSE(qso.has_value());
        return;
    }
    // ASSERT returns from this function on failure, so *qso below is never read when nothing was
    // kept.
    ASSERT_TRUE(qso.has_value());
    // Empty pieces are dropped. A key with nothing after "=" (as in "eqsl=;lotw=") requires that
    // field to be an empty string.
    for (const QString& pair : QString::fromUtf8(expected).split(';', Qt::SkipEmptyParts)) {
        // For "band=20", eq is 4, so the key is "band" and the expected value is "20".
        const qsizetype eq = pair.indexOf('=');
        const QString key = pair.left(eq);
        EXPECT_EQ(fieldOf(*qso, key), pair.mid(eq + 1)) << key.toStdString();
    }
}

// The automatic path maps the first record that isUsaRecord accepts, and mapAutomatic always
// yields a QSO. The selective path first filters with isUsaCountyRecord, and mapSelective may
// still return nothing, in which case later records are tried.
std::optional<AdifQso> firstKept(const QByteArray& text, bool selective, const adif::ReadOptions& options) {
    // Built once per run. It covers only the abbreviations of the cases that expect a state name:
    // MA gives state=MASSACHUSETTS and FL gives FLORIDA. Other states are not checked for a state
    // field.
    static const QHash<QString, QString> states{{"MA", "MASSACHUSETTS"}, {"FL", "FLORIDA"}, {"WI", "WISCONSIN"}};
    AdifReader reader(text);
    AdifRecord record;
    while (reader.next(record)) {
        if (!selective) {
            if (adif::isUsaRecord(record)) return adif::mapAutomatic(record, options);
            continue;
        }
        if (!adif::isUsaCountyRecord(record)) continue;
        if (auto q = adif::mapSelective(record, options, states)) return q;
    }
    return std::nullopt;
}

// Every value of one tag, one per record, whatever the record's country.
QStringList valuesOf(const QByteArray& text, AdifTag tag) {
    AdifReader reader(text);
    AdifRecord record;
    QStringList out;
    while (reader.next(record)) out << record.value(tag);
    return out;
}

// One table row. adif is the input, while automatic and selective are the expectations for each
// path in the expectFields format. eqsl and lotw become the ReadOptions and default to taking both
// flags.
struct MappingCase {
    const char* what;
    const char* adif;
    const char* automatic;
    const char* selective;
    bool eqsl = true;
    bool lotw = true;
};

// The usual fields of a kept record, around the fields a case is about.
#define USA "<CALL:5>K1ABC<DXCC:3>291<QSO_DATE:8>20151231<TIME_ON:4>1432<MODE:3>SSB"

// The USA prefix brings call K1ABC, DXCC 291, date 20151231, TIME_ON 1432 and mode SSB. So
// "date=31/12/2015" and "time=14.32" come from it: seconds in a six-digit time are dropped (093015
// gives 09.30), and "20M" becomes band "20". The selective path fills defaults the automatic one
// leaves empty: status W or C, and RST 59 for phone or 599 for CW.
const MappingCase kMappingCases[] = {
    {"lower-case tags and no header",
     "<call:5>k1abc <dxcc:3>291 <cnty:12>ma,middlesex <band:3>20m <mode:3>usb <qso_date:8>20151231"
     " <time_on:6>093015 <name:4>john <qth:6>boston <eor>",
     "call=K1ABC;sigla=MA;county=MIDDLESEX;band=20;mode=SSB;date=31/12/2015;time=09.30;name=JOHN;city=BOSTON;qsl=N",
     "call=K1ABC;sigla=MA;state=MASSACHUSETTS;county=MIDDLESEX;band=20;mode=SSB;time=09.30;status=W;rstr=59;rsts=59"},
    {"header up to EOH is passed over",
     "Exported by a logger <PROGRAMID:5>OTHER <CALL:5>W9XYZ\n<EOH>\n" USA "<CNTY:12>MA,MIDDLESEX<BAND:3>20M<EOR>",
     "call=K1ABC", "call=K1ABC"},
    {"BAND_RX before BAND", USA "<CNTY:12>MA,MIDDLESEX<BAND_RX:3>40M<BAND:3>20M<EOR>", "band=20", "band=20"},
    {"QSL_RCVD_VIA before QSL_RCVD", USA "<CNTY:12>MA,MIDDLESEX<BAND:3>20M<QSL_RCVD_VIA:1>B<QSL_RCVD:1>N<EOR>",
     "qsl=N", "status=W"},
    {"QSL_RCVD_VIA alone is no card", USA "<CNTY:12>MA,MIDDLESEX<BAND:3>20M<QSL_RCVD_VIA:1>B<EOR>", "qsl=N",
     "status=W"},
    {"QSL_RCVD Y", USA "<CNTY:12>MA,MIDDLESEX<BAND:3>20M<QSL_RCVD:1>Y<QSL_SENT:1>Y<EOR>", "qsl=Y;qslSent=Y",
     "status=C"},
    {"QSL_RCVD V", USA "<CNTY:12>MA,MIDDLESEX<BAND:3>20M<QSL_RCVD:1>V<EOR>", "qsl=V", "status=C"},
    {"QSL_RCVD R is only requested", USA "<CNTY:12>MA,MIDDLESEX<BAND:3>20M<QSL_RCVD:1>R<EOR>", "qsl=R",
     "status=W"},
    {"eQSL and LoTW flags", USA "<CNTY:12>MA,MIDDLESEX<BAND:3>20M<EQSL_QSL_RCVD:1>Y<LOTW_QSL_RCVD:1>y<EOR>",
     "qsl=N;eqsl=Y;lotw=Y", "status=W;eqsl=X;lotw=X"},
    {"eQSL and LoTW flags not taken", USA "<CNTY:12>MA,MIDDLESEX<BAND:3>20M<EQSL_QSL_RCVD:1>Y<LOTW_QSL_RCVD:1>Y<EOR>",
     "eqsl=;lotw=", "eqsl=;lotw=", false, false},
    {"the selective path reads no eQSL of a paper-confirmed QSO",
     USA "<CNTY:12>MA,MIDDLESEX<BAND:3>20M<QSL_RCVD:1>Y<EQSL_QSL_RCVD:1>Y<EOR>", "qsl=Y;eqsl=Y", "status=C;eqsl="},
    {"eQSL requested is no confirmation", USA "<CNTY:12>MA,MIDDLESEX<BAND:3>20M<EQSL_QSL_RCVD:1>R<EOR>", "eqsl=R",
     "eqsl="},
    {"LoTW report: QSL_RCVD is a LoTW confirmation, and the comment after CNTY is no part of it",
     "ARRL Logbook of the World Status Report\n<PROGRAMID:4>LoTW\n<APP_LoTW_NUMREC:1>1\n<eoh>\n" USA
     "<BAND:3>20M\n<QSL_RCVD:1>Y // QSL received\n<STATE:2>WI // Wisconsin\n"
     "<CNTY:12>WI,WINNEBAGO // Winnebago\n<eor>\n",
     "sigla=WI;county=WINNEBAGO;qsl=N;lotw=Y", "sigla=WI;county=WINNEBAGO;status=W;lotw=X"},
    {"FREQ with a point", USA "<CNTY:12>MA,MIDDLESEX<FREQ:6>14.074<EOR>", "band=20", "band=20"},
    {"FREQ without a point", USA "<CNTY:12>MA,MIDDLESEX<FREQ:2>14<EOR>", "band=20", "band=20"},
    {"FREQ at 52 MHz", USA "<CNTY:12>MA,MIDDLESEX<FREQ:6>52.525<EOR>", "band=", "band=6"},
    {"FREQ off every band", USA "<CNTY:12>MA,MIDDLESEX<FREQ:5>5.357<EOR>", "band=", "band="},
    {"FREQ on 2 m", USA "<CNTY:12>MA,MIDDLESEX<FREQ:7>144.174<EOR>", "band=2", "band=2"},
    {"an empty BAND gives way to FREQ", USA "<CNTY:12>MA,MIDDLESEX<BAND:0><FREQ:5>7.074<EOR>", "band=40", "band=40"},
    {"neither BAND nor FREQ", USA "<CNTY:12>MA,MIDDLESEX<EOR>", "band=", "band="},
    {"DXCC of another country", "<CALL:5>G3ABC<DXCC:1>1<CNTY:12>MA,MIDDLESEX<BAND:3>20M<EOR>", "skipped",
     "skipped"},
    {"DXCC 291 followed by blanks", "<DXCC:3>291   \n<CALL:5>K1ABC<CNTY:12>MA,MIDDLESEX<EOR>", "call=K1ABC",
     "call=K1ABC"},
    {"DXCC Alaska", "<DXCC:1>6<CALL:5>KL7AA<CNTY:9>AK,BETHEL<EOR>", "sigla=AK;county=BETHEL",
     "sigla=AK;county=BETHEL"},
    {"DXCC Hawaii", "<DXCC:3>110<CALL:5>KH6AA<CNTY:9>HI,HAWAII<EOR>", "sigla=HI", "sigla=HI"},
    {"a USA record without CNTY: an error on the automatic path", "<DXCC:3>291<CALL:5>K1ABC<BAND:3>20M<EOR>",
     "call=K1ABC;sigla=;county=", "skipped"},
    {"TIME_OFF is the selective path's time", USA "<CNTY:12>MA,MIDDLESEX<BAND:3>20M<TIME_OFF:4>0945<EOR>",
     "time=14.32", "time=09.45"},
    {"CNTY with a blank after the comma", USA "<CNTY:13>MA, MIDDLESEX<BAND:3>20M<EOR>", "sigla=MA;county=MIDDLESEX",
     "sigla=MA;county=MIDDLESEX"},
    {"CNTY keeps its hyphen", USA "<CNTY:13>FL,MIAMI-DADE<BAND:3>20M<EOR>", "sigla=FL;county=MIAMI-DADE",
     "sigla=FL;state=FLORIDA;county=MIAMI-DADE"},
    {"CNTY without a state", USA "<CNTY:7>Kenosha<BAND:3>20M<EOR>", "sigla=;county=KENOSHA", "sigla=;county=KENOSHA"},
    {"CNTY with an empty county", USA "<CNTY:3>MA,<BAND:3>20M<EOR>", "sigla=MA;county=", "skipped"},
    {"reports as read, defaults on the selective path",
     "<CALL:5>K1ABC<DXCC:3>291<CNTY:12>MA,MIDDLESEX<BAND:3>20M<MODE:2>CW<RST_RCVD:3>579<EOR>",
     "rstr=579;rsts=", "rstr=579;rsts=599"},
    {"a value holding \"<\"", USA "<CNTY:12>MA,MIDDLESEX<BAND:3>20M<NAME:9>AL <JOE> <QTH:4>LYNN<EOR>",
     "name=AL <JOE>;city=LYNN", "name=AL <JOE>;city=LYNN"},
    {"a length too long does not swallow the next field", USA "<CNTY:14>MA,MIDDLESEX\n<BAND:3>20M<EOR>",
     "county=MIDDLESEX;band=20", "county=MIDDLESEX;band=20"},
    {"a length one short", USA "<CNTY:8>TX,HARRIS<BAND:3>20M<EOR>", "sigla=TX;county=HARRIS", "sigla=TX;county=HARRIS"},
    {"lengths of ten digits and more", "<CALL:0000000005>K1ABC<DXCC:1000000000>291<CNTY:9223372036854775808>MA,MIDDLESEX"
     "<BAND:3>20M<EOR>", "call=K1ABC;sigla=MA;county=MIDDLESEX;band=20", "call=K1ABC;sigla=MA;county=MIDDLESEX;band=20"},
};

#undef USA

TEST(AdifReading, MapsRecordsOnBothPaths) {
    for (const MappingCase& c : kMappingCases) {
        // Aggregate order matters: the first member takes c.eqsl, the second c.lotw.
        const adif::ReadOptions options{c.eqsl, c.lotw};
        // Built from a C string, so it ends at the first NUL. None of the mapping cases holds one.
        const QByteArray text(c.adif);
        expectFields(firstKept(text, false, options), c.automatic, "automatic", c.what);
        expectFields(firstKept(text, true, options), c.selective, "selective", c.what);
    }
}

// Per the table, phone and image modes (USB, LSB, AM, FM, SSTV) go to SSB, JT9 joins JT65, and any
// mode not kept by name, the empty one included, goes to DIGI.
TEST(AdifReading, ModeMap) {
    const std::pair<const char*, const char*> cases[] = {
        {"USB", "SSB"},   {"LSB", "SSB"},   {"SSB", "SSB"},     {"AM", "SSB"},     {"FM", "SSB"},
        {"SSTV", "SSB"},  {"JT9", "JT65"},  {"JT65", "JT65"},   {"FT8", "DIGI"},   {"BPSK31", "DIGI"},
        {"PSK31", "PSK31"}, {"PSK125", "PSK125"}, {"RTTY", "RTTY"}, {"CW", "CW"}, {"MFSK", "DIGI"},
        {"", "DIGI"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(adif::mapMode(in), QString(out)) << in;
}

// "YES" is rejected, so the whole value is compared, not its first letter.
TEST(AdifReading, OnlyYesAndVerifiedMeanReceived) {
    for (const char* v : {"Y", "V"}) EXPECT_TRUE(adif::isReceived(v)) << v;
    for (const char* v : {"N", "R", "I", "", "YES", "Q"}) EXPECT_FALSE(adif::isReceived(v)) << v;
}

// Each tag is written both as its upper-case name and in lower case. Decoy tags that add a
// character before or after the name carry other values, so a prefix or suffix match would return
// Y or Z instead of X.
TEST(AdifReading, EveryTagIsFoundInAnyCaseAndNoOtherName) {
    for (int t = 0; t < adif::kAdifTagCount; ++t) {
        const auto tag = static_cast<AdifTag>(t);
        const QByteArray name(adif::adifTagName(tag));
        for (const QByteArray& written : {name, name.toLower()}) {
            // For CALL written in lower case this is "<call:1>X<CALLX:1>Y<XCALL:1>Z<EOR>".
            const QByteArray text = "<" + written + ":1>X<" + name + "X:1>Y<X" + name + ":1>Z<EOR>";
            AdifReader reader(text);
            AdifRecord record;
            ASSERT_TRUE(reader.next(record));
            EXPECT_EQ(record.value(tag), "X") << written.constData();
        }
    }
}

TEST(AdifReading, RecordsEndAtEorAndNothingAfterTheLastIsRead) {
    // A CR LF between records and a lower-case eor are both accepted. The third record has no EOR,
    // so it is never returned.
    const QByteArray text = "<CALL:4>AA1A<EOR>\r\n<call:4>BB2B<eor><CALL:4>CC3C";
    EXPECT_EQ(valuesOf(text, AdifTag::Call), QStringList({"AA1A", "BB2B"}));
}

TEST(AdifReading, FieldsWithoutALengthRunToTheNextTag) {
    // Some loggers write their header (and a few their records) without lengths.
    const QByteArray text = "<PROGRAMID>MixW\n<EOH>\n<CALL>K1ABC <BAND:3>20M<EOR>";
    AdifReader reader(text);
    AdifRecord record;
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(record.value(AdifTag::Call), "K1ABC");
    EXPECT_EQ(record.value(AdifTag::Band), "20M");
    // Header fields are kept apart from records and are upper-cased like record values: "MixW" is
    // read as "MIXW".
    EXPECT_EQ(reader.header().value(AdifTag::ProgramId), "MIXW");
}

// Each sample file holds a single record whose NAME length is miscounted. The one-element lists
// require exactly one record, with the whole name read and upper-cased, and the fields after it
// intact.
TEST(AdifReading, MiscountedLengthsOfTheSampleFiles) {
    const struct {
        const char* file;
        const char* name;
        const char* time;
    } cases[] = {
        {"1-undercount-in.adi", "JUÁN MUÑOZ UNDER", "0100"},
        {"2-overcount-in.adi", "JUÁN MUÑOZ MARÍN OVER", "0200"},
        {"3-large-undercount-in.adi", "이것은 로그 파일을 테스트하기 위한 아주 긴 글입니다 😜", "0300"},
        {"4-large-overcount-in.adi", "이것은 로그 파일을 테스트하기 위한 아주 긴 글입니다 😜", "0400"},
        {"5-sneaky-undercount-in.adi", "JUÁN MUÑOZ <", "0500"},
        {"6-sneakier-undercount-in.adi", "JUÁN MUÑOZ <CALL:6>N0CALL END.", "0600"},
    };
    for (const auto& c : cases) {
        // ADIF_TEST_DATA is a string literal, so it is joined to the folder name at compile time.
        QFile f(QStringLiteral(ADIF_TEST_DATA "/samples/field-length/") + c.file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.file;
        const QByteArray text = f.readAll();
        SCOPED_TRACE(c.file);
        EXPECT_EQ(valuesOf(text, AdifTag::Name), QStringList(QString::fromUtf8(c.name)));
        EXPECT_EQ(valuesOf(text, AdifTag::QsoDate), QStringList("20250902"));
        EXPECT_EQ(valuesOf(text, AdifTag::TimeOn), QStringList(c.time));
        EXPECT_EQ(valuesOf(text, AdifTag::Band), QStringList("40M"));
    }
}

// The name has 21 bytes but claims 24, so the count reaches into "\n<Q". The value must still end
// before QSO_DATA. Its single bytes above 0x7F are not UTF-8, so they are read as Latin-1 and then
// upper-cased.
TEST(AdifReading, OverCountsNeverSwallowTheNextField) {
    // Latin-1 text counted as UTF-8 bytes, with bare line feeds; and plain ASCII.
    const QByteArray latin1 = "<NAME:24>Ju\xE1n Mu\xF1oz Mar\xEDn OVER\n<QSO_DATE:8>20250902\n<EOR>\n";
    EXPECT_EQ(valuesOf(latin1, AdifTag::Name), QStringList(QString::fromUtf8("JUÁN MUÑOZ MARÍN OVER")));
    EXPECT_EQ(valuesOf(latin1, AdifTag::QsoDate), QStringList("20250902"));
    // Here the count of 8 would take "K1ABC<BA" if it were obeyed.
    const QByteArray ascii = "<CALL:8>K1ABC<BAND:3>20M<EOR>";
    EXPECT_EQ(valuesOf(ascii, AdifTag::Call), QStringList("K1ABC"));
    EXPECT_EQ(valuesOf(ascii, AdifTag::Band), QStringList("20M"));
}

TEST(AdifReading, ControlCharactersAreDropped) {
    // NUL, DEL and the other controls go; tab, CR and LF inside a value part words.
    const QByteArray text("<CALL:8>K1\0AB\x01" "C\x1b<NAME:7>AL\tJ\x7fOE<QTH:10>\x02LYNN\r\nMA\0<EOR>", 54);
    AdifReader reader(text);
    AdifRecord record;
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(record.value(AdifTag::Call), "K1ABC");
    EXPECT_EQ(record.value(AdifTag::Name), "AL JOE");
    // CR and LF each become a blank and are not merged, which is why two blanks separate LYNN and
    // MA.
    EXPECT_EQ(record.value(AdifTag::Qth), "LYNN  MA");
    // The cleaned call also survives mapping with default options.
    EXPECT_EQ(adif::mapAutomatic(record, {}).call, "K1ABC");
}

// A value keeps only the characters a typed one may hold, and a call only those of a
// call; bytes that are not UTF-8 are read as Latin-1, and the record says which.
TEST(AdifReading, ValuesKeepTheCharactersTypingTakes) {
    const struct {
        const char* what;
        // Raw bytes are used so that invalid UTF-8 and invisible format characters can be fed in.
        // The two ...Read columns are the expected results, written as UTF-8.
        const char* call;  // the CALL value's bytes
        const char* name;  // the NAME value's bytes
        const char* callRead;
        const char* nameRead;
        bool callLatin1;
        bool nameLatin1;
    } cases[] = {
        {"right-to-left override", "K1\xe2\x80\xae" "CBA", "JO\xe2\x80\xaeHN", "K1CBA", "JOHN", false, false},
        {"right-to-left mark and DEL", "\xe2\x80\x8fK1ABC\x7f", "\xe2\x80\x8fJO\x7fHN", "K1ABC", "JOHN", false, false},
        {"UTF-8 letters", "K1ABC", "JOS\xc3\xa9", "K1ABC", "JOS\xc3\x89", false, false},
        {"a call of other signs", "K1-ABC P", "JOHN", "K1ABCP", "JOHN", false, false},
        {"not UTF-8", "K1\xff\xfe" "AB", "JOS\xe9", "K1AB", "JOS\xc3\x89", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray call(c.call), name(c.name);
        // Each count is computed from the actual byte length so that no length disagreement
        // interferes. DXCC 291 and CNTY are added so that both paths keep the record.
        const QByteArray text = "<CALL:" + QByteArray::number(call.size()) + ">" + call + "<NAME:" +
                                QByteArray::number(name.size()) + ">" + name + "<DXCC:3>291<CNTY:12>MA,MIDDLESEX<EOR>";
        AdifReader reader(text);
        AdifRecord record;
        ASSERT_TRUE(reader.next(record));
        // The selective path is given no options and an empty state table, and it must still
        // return a QSO for this record.
        for (const std::optional<AdifQso>& q : {std::optional(adif::mapAutomatic(record, {})), adif::mapSelective(record, {}, {})}) {
            ASSERT_TRUE(q.has_value());
            EXPECT_EQ(q->call, QString::fromUtf8(c.callRead));
            EXPECT_EQ(q->name, QString::fromUtf8(c.nameRead));
        }
        // latin1Tags is a bitmask with one bit per tag, at the tag's enum value. The "not UTF-8"
        // case expects both the Call and the Name bits.
        const std::uint32_t expected = (c.callLatin1 ? 1u << int(AdifTag::Call) : 0) | (c.nameLatin1 ? 1u << int(AdifTag::Name) : 0);
        EXPECT_EQ(record.latin1Tags(), expected);
    }
}

// The reader looks at each byte a bounded number of times, whatever the lengths say:
// a damaged count once made it walk to the end of the file for every field.
TEST(AdifReading, ReadingIsLinearInTheFilesSize) {
    // Counts far too large, larger than the record, running over a "<" inside the value, or beyond
    // 64 bits, plus one clean record as a baseline. Each is repeated thousands of times.
    const char* damaged[] = {
        "<CALL:999999999>K1ABC <EOR>\n",
        "<CALL:5000>K1ABC <EOR>\n",
        "<CALL:40>K1ABC<NAME:3000>\xC3\x91<EOR>\n",
        "<CALL:5>K1ABC<NAME:400>AL <JOE:2> <X> \xE2\x82\xAC<QTH:100000><EOR>\n",
        "<CALL:5>K1ABC<BAND:3>20M<DXCC:3>291<CNTY:12>MA,MIDDLESEX<EOR>\n",
        "<CALL:99999999999999999999999>K1ABC <EOR>\n",
        "<CNTY:3>TX,HARRIS <NAME:1>JOHN <X:1>Y<EOR>\n",
    };
    for (const char* record : damaged) {
        SCOPED_TRACE(record);
        double ratios[2];
        // ratios[records == 40000] puts the 20000-record run in slot 0 and the 40000-record run in
        // slot 1.
        for (const int records : {20000, 40000}) {
            QByteArray text;
            for (int i = 0; i < records; ++i) text += record;
            AdifReader reader(text);
            AdifRecord r;
            int read = 0;
            while (reader.next(r)) ++read;
            // Every copy must come back as its own record, so no damaged count may swallow the
            // records after it.
            EXPECT_EQ(read, records);
            // Bytes examined per byte of text. If fields were rescanned to the end of the file,
            // this ratio would grow with file size and differ between the two runs.
            ratios[records == 40000] = double(reader.bytesExamined()) / double(text.size());
        }
        // At most four looks per byte, and doubling the file must leave the ratio within 0.05.
        EXPECT_LE(ratios[0], 4.0);
        EXPECT_NEAR(ratios[0], ratios[1], 0.05);
    }
}

// Where a length and the text disagree, the value is the text up to the next field:
// no field vanishes and none is cut because of its length.
TEST(AdifReading, LengthsThatDisagreeWithTheTextGiveWayToIt) {
    const struct {
        const char* adif;
        AdifTag tag;
        const char* value;
    } cases[] = {
        {"<CNTY:8>TX,HARRIS<EOR>", AdifTag::Cnty, "TX,HARRIS"},
        {"<CNTY:0>TX,HARRIS <CALL:5>K1ABC<EOR>", AdifTag::Cnty, "TX,HARRIS"},
        {"<NAME:4>John Smith\r\n<CALL:5>K1ABC<EOR>", AdifTag::Name, "JOHN SMITH"},
        {"<NAME:2>Al <Joe> <CALL:5>K1ABC<EOR>", AdifTag::Name, "AL <JOE>"},
        {"<CALL:1000000000>K1ABC<BAND:3>20M<EOR>", AdifTag::Call, "K1ABC"},
        {"<CALL:1000000000>K1ABC<BAND:3>20M<EOR>", AdifTag::Band, "20M"},
        {"<CALL:0000000005>K1ABC<EOR>", AdifTag::Call, "K1ABC"},
        {"<CALL:9223372036854775808>K1ABC<EOR>", AdifTag::Call, "K1ABC"},
        {"<CALL:000000000000000000000000000000000000000000005:S>K1ABC<EOR>", AdifTag::Call, "K1ABC"},
        {"<DXCC:99999999999999999999999999999999>291 <CALL:5>K1ABC<EOR>", AdifTag::Dxcc, "291"},
        {"<CALL:5>K1ABC<DXCC:0000000003>291<EOR>", AdifTag::Dxcc, "291"},
        // The count holds and a comment follows: the comment is no part of the value.
        {"<CNTY:12>WI,WINNEBAGO // Winnebago\n<EOR>", AdifTag::Cnty, "WI,WINNEBAGO"},
        {"<QSL_RCVD:1>Y // QSL received\n<EOR>", AdifTag::QslRcvd, "Y"},
        {"<QTH:5>http://x.example<EOR>", AdifTag::Qth, "HTTP://X.EXAMPLE"},
    };
    for (const auto& c : cases) EXPECT_EQ(valuesOf(c.adif, c.tag), QStringList(c.value)) << c.adif;
}

TEST(AdifReading, LengthsRunningPastTheEndOfTheFileAreCut) {
    // The count runs past the end of the file but an EOR is present, so the record is still read.
    // Without an EOR, or with an unfinished tag, no record comes back.
    EXPECT_EQ(valuesOf("<CALL:50>K1ABC<EOR>", AdifTag::Call), QStringList("K1ABC"));
    EXPECT_TRUE(valuesOf("<CALL:50>K1ABC", AdifTag::Call).isEmpty());
    EXPECT_TRUE(valuesOf("<CALL:5", AdifTag::Call).isEmpty());
}

TEST(AdifReading, SummaryFindsTheConfirmationTagsAndLines) {
    const adif::AdifFileSummary s =
        adif::summariseAdif("header\n<EOH>\n<CALL:4>AA1A<eqsl_qsl_rcvd:1>N<EOR>\n<CALL:4>BB2B<EOR>");
    EXPECT_TRUE(s.eqslTag);
    EXPECT_FALSE(s.lotwTag);
    EXPECT_FALSE(s.lotwReport);
    // Three newlines and a final unterminated line make 4 lines. The tag is found in lower case,
    // and LoTW is not reported.
    EXPECT_EQ(s.lines, 4);
    // A LOTW_QSL_RCVD_VIA tag is not the LoTW flag.
    EXPECT_FALSE(adif::summariseAdif("<LOTW_QSL_RCVD_VIA:1>X<EOR>").lotwTag);
    EXPECT_TRUE(adif::summariseAdif("<LOTW_QSL_RCVD>Y<EOR>").lotwTag);
    // A LoTW report is recognised from the header's PROGRAMID.
    EXPECT_TRUE(adif::summariseAdif("<PROGRAMID:4>LoTW<EOH><QSL_RCVD:1>Y<EOR>").lotwReport);
}

// Bytes read the way a file is: through readAt, in pieces. Once a read has got past
// shrinkWhen, the "file" is cut to shrinkTo bytes, as when another program shortens
// it while it is read.
class PiecesOf : public adif::AdifSource {
public:
    // shrinkWhen of -1 means the source never shrinks. The total size, piece size and window are
    // handed to the base before any read.
    PiecesOf(const QByteArray& bytes, qsizetype piece, qsizetype window = 0, qsizetype shrinkWhen = -1, qsizetype shrinkTo = 0)
        : bytes_(bytes), shrinkWhen_(shrinkWhen), shrinkTo_(shrinkTo) {
        readInPieces(bytes_.size(), piece, window);
    }
    // The largest heldBytes() seen after any read, so a test can bound the memory the reader
    // keeps.
    qsizetype mostHeld = 0;

protected:
    qint64 readAt(qint64 offset, char* to, qint64 count) override {
        // The bytes left from offset, clamped to count. With 100 bytes, an offset of 90 and a
        // count of 512, n is 10, and an offset beyond the end gives 0.
        const qint64 n = std::clamp<qint64>(bytes_.size() - offset, 0, count);
        std::memcpy(to, bytes_.constData() + offset, static_cast<size_t>(n));
        // The triggering read still returns the old bytes it has already copied. Resetting
        // shrinkWhen_ makes the cut happen only once.
        if (shrinkWhen_ >= 0 && offset + n > shrinkWhen_) {
            bytes_.truncate(shrinkTo_);
            shrinkWhen_ = -1;
        }
        mostHeld = std::max(mostHeld, heldBytes());
        return n;
    }

private:
    QByteArray bytes_;
    qsizetype shrinkWhen_;
    qsizetype shrinkTo_;
};

// Each record as "offset: value|value|...", every tag's value.
QStringList everyValue(AdifReader& reader) {
    QStringList out;
    AdifRecord record;
    while (reader.next(record)) {
        QStringList values;
        for (int t = 0; t < adif::kAdifTagCount; ++t) values << record.value(static_cast<AdifTag>(t));
        // Each line holds the record's begin and end offsets and then every tag's value, empty
        // ones included, so a difference in any field or position shows up.
        out << QString::number(reader.recordBegin()) + '-' + QString::number(reader.offset()) + ": " + values.join('|');
    }
    return out;
}

QByteArray generatedRecords(int count) {
    QByteArray text = "Generated\n<EOH>\n";
    for (int i = 0; i < count; ++i)
        text += "<CALL:" + QByteArray::number(QByteArray::number(i).size() + 1) + ">K" + QByteArray::number(i) +
                " <DXCC:3>291<CNTY:12>MA,MIDDLESEX<NAME:4>JOHN<EOR>\n";
    return text;
}

TEST(AdifReadingInPieces, GivesWhatReadingTheWholeTextGives) {
    // A record preceded by a UTF-8 byte-order mark, a generated file, and every sample file.
    QList<QByteArray> texts = {generatedRecords(300), "\xEF\xBB\xBF<CALL:5>K1ABC<EOR>"};
    for (const QString& dir : {QStringLiteral(ADIF_TEST_DATA "/samples"), QStringLiteral(ADIF_TEST_DATA "/samples/field-length")})
        for (const QFileInfo& f : QDir(dir).entryInfoList({"*.adi"}, QDir::Files)) {
            QFile file(f.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            texts << file.readAll();
        }
    for (const QByteArray& text : texts) {
        AdifReader whole(text);
        const QStringList expected = everyValue(whole);
        // Each text must yield records, so that the comparisons below cannot pass on two empty
        // lists.
        ASSERT_FALSE(expected.isEmpty());
        // Pieces of one byte split every tag and multi-byte character. 4096 bytes holds several
        // records at once.
        for (const qsizetype piece : {1, 7, 4096}) {
            PiecesOf pieces(text, piece);
            AdifReader reader(pieces);
            EXPECT_EQ(everyValue(reader), expected) << "pieces of " << piece << ": " << text.left(60).constData();
            // A fresh source, because the first one has already been read to its end.
            PiecesOf again(text, piece);
            EXPECT_EQ(adif::summariseAdif(again).lines, adif::summariseAdif(text).lines);
        }
    }
}

TEST(AdifReadingInPieces, AFileThatShrinksEndsWithTheRecordsReadBefore) {
    const QByteArray text = generatedRecords(2000);
    const qsizetype half = text.size() / 2;
    // Shortened behind the reading and ahead of it, and emptied.
    for (const qsizetype shrinkTo : {half / 2, half + 1000, qsizetype(0)}) {
        // Pieces of 512 bytes with a 4096-byte window. The shrink happens after the first read
        // that goes past the middle.
        PiecesOf pieces(text, 512, 4096, half, shrinkTo);
        AdifReader reader(pieces);
        AdifRecord record;
        int read = 0;
        qsizetype lastEnd = 0;
        while (reader.next(record)) {
            // A call matching the count read so far proves that records arrive in order, with none
            // skipped or garbled around the cut.
            ASSERT_EQ(record.value(AdifTag::Call), "K" + QString::number(read)) << shrinkTo;
            ASSERT_EQ(record.value(AdifTag::Name), "JOHN");
            lastEnd = reader.offset();
            ++read;
        }
        EXPECT_TRUE(pieces.changed());
        EXPECT_GT(read, 0);
        // Nothing is read after the piece that found the file shortened.
        EXPECT_LE(lastEnd, std::max(half, shrinkTo) + 512) << shrinkTo;
        EXPECT_GT(lastEnd, half - 512) << shrinkTo;
    }
}

// A value longer than any column is read as its first bytes, and the window over
// the file stays its size whatever the record's size.
TEST(AdifReadingInPieces, ALongValueIsNeverHeldWhole) {
    QByteArray name = "a";
    // A one-byte "a" followed by 3·2^20 two-byte é, so the value is about 6 MiB. The second record
    // claims 10 bytes more than it has.
    for (int i = 0; i < 3 << 20; ++i) name += "\xC3\xA9";  // é
    const QByteArray text = "<CALL:5>K1ABC<NAME:" + QByteArray::number(name.size()) + ">" + name +
                            "<QTH:4>LYNN<EOR><CALL:5>K2ABC<NAME:" + QByteArray::number(name.size() + 10) + ">" + name +
                            "<EOR><CALL:5>K3ABC<EOR>";
    // The largest view the source offers. Holding more than that plus a few pieces would mean the
    // long value was buffered whole.
    const qsizetype window = adif::AdifSource::kMaxView;
    PiecesOf pieces(text, 64 * 1024, window);
    AdifReader reader(pieces);
    AdifRecord record;
    ASSERT_TRUE(reader.next(record));
    const QString value = record.value(AdifTag::Name);
    // Cut before the character the limit falls in.
    EXPECT_EQ(value.size(), adif::kMaxValueBytes / 2);
    EXPECT_TRUE(value.startsWith(QString::fromUtf8("AÉÉ")));
    EXPECT_TRUE(value.endsWith(QString::fromUtf8("ÉÉ")));
    EXPECT_EQ(record.value(AdifTag::Call), "K1ABC");
    // The field after the truncated value is still read, so the cut does not lose the rest of the
    // record.
    EXPECT_EQ(record.value(AdifTag::Qth), "LYNN");
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(record.value(AdifTag::Call), "K2ABC");
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(record.value(AdifTag::Call), "K3ABC");
    // The bound is the window plus three 64 KiB pieces, independent of the record's megabytes.
    EXPECT_LE(pieces.mostHeld, window + 3 * 64 * 1024);
}

}  // namespace

