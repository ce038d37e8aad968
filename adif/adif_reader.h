#pragma once
// Reads the records of an ADIF file: the optional header up to <EOH>, then one record
// per <EOR>. Each data specifier <NAME:length[:type]> is found by its exact name
// without regard to case, and its value is taken by its length, with the recovery for
// miscounted lengths that real exports need (see AdifReader::next).
#include "adif/adif_source.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace adif {

// The fields the import reads. A field of another name is passed over.
enum class AdifTag : std::uint8_t {
    Call,
    Mode,
    Band,
    Freq,
    QsoDate,
    TimeOn,
    TimeOff,
    Cnty,
    Qth,
    Name,
    QslRcvd,
    QslSent,
    RstRcvd,
    RstSent,
    EqslQslRcvd,
    LotwQslRcvd,
    Dxcc,
    ProgramId,
    Count
};
constexpr int kAdifTagCount = static_cast<int>(AdifTag::Count);

// The tag's name as ADIF spells it ("EQSL_QSL_RCVD").
const char* adifTagName(AdifTag tag);

// The most of a value that is read: a longer value is read as its first bytes (and is
// then longer than any column it goes to).
constexpr qsizetype kMaxValueBytes = 64 * 1024;

// One record (or the header): the first occurrence of each known field. Its values
// are read from the text until the reader moves on to the next record.
class AdifRecord {
public:
    bool has(AdifTag tag) const { return spans_[index(tag)].begin >= 0; }
    // The value in upper case with blanks and line breaks trimmed, holding only the
    // characters a typed value may (no control or format characters); empty when
    // absent. Only its first kMaxValueBytes bytes are read. Bytes that are not UTF-8
    // are read as Latin-1, and latin1Tags() says so.
    QString value(AdifTag tag) const;
    // The same written into out, whose storage is reused when it is out's own.
    void valueInto(AdifTag tag, QString& out) const;
    // Whether value(tag) is empty, found without building the text.
    bool valueEmpty(AdifTag tag) const;
    // Whether value(tag) is the given text (capitals, digits and signs), found
    // without building the text.
    bool valueIs(AdifTag tag, QLatin1StringView text) const;
    // The tags (bit 1 << tag) whose values were read as Latin-1 since the record was
    // read, by value() or valueInto().
    std::uint32_t latin1Tags() const { return latin1_; }
    // True when the record comes after the header of a confirmation report of the
    // LoTW service (its PROGRAMID is "LoTW").
    bool fromLotwReport() const { return lotwReport_; }

private:
    friend class AdifReader;
    struct Span {
        qsizetype begin = -1;
        qsizetype length = 0;
    };
    static int index(AdifTag tag) { return static_cast<int>(tag); }
    void clear();
    // The bytes of a value, its first kMaxValueBytes at most.
    QByteArrayView bytes(const Span& span) const;

    AdifSource* source_ = nullptr;
    std::array<Span, kAdifTagCount> spans_{};
    mutable std::uint32_t latin1_ = 0;  // what latin1Tags() tells, gathered as values are read
    bool lotwReport_ = false;
};

// Walks the text of an ADIF file once, record by record.
class AdifReader {
public:
    // The reader keeps a reference to text, which must outlive it, and reads it from
    // its beginning.
    explicit AdifReader(AdifSource& text);
    // The same over bytes in memory, which must outlive it.
    explicit AdifReader(const QByteArray& data);

    // Reads the next record into record; false when no further record ends in <EOR>,
    // or when the text changed (see AdifSource::changed) before the record ended.
    // A header (the fields before an <EOH>) is taken in passing and not returned.
    //
    // A value is taken by the length of its specifier, counted in bytes, where that
    // count ends at the next specifier (or at blanks before it); else the reader
    // tries the count as characters of UTF-8 text, which some programs write. Where
    // neither agrees with the text, the value is the text up to the next specifier:
    // a count that runs into the next field ends before it, one that ends short of
    // it is taken as cut short. Only a comment after blanks ("WI,WINNEBAGO //
    // Winnebago", as confirmation reports write) is no part of the value. A length
    // of any number of digits is read.
    bool next(AdifRecord& record);

    // How many bytes of the data the reader has looked at so far, counting a byte each
    // time it is looked at again. It stays within a small multiple of the data's size
    // whatever the data holds.
    qsizetype bytesExamined() const { return examined_; }

    // Byte offset reached in the data; after next() it is the end of the record's <EOR>.
    qsizetype offset() const { return pos_; }
    // Where the text of the record last read begins: just after the previous <EOR>,
    // or after the header's <EOH>.
    qsizetype recordBegin() const { return recordBegin_; }
    // The last header read; empty when the file has none.
    const AdifRecord& header() const { return header_; }

private:
    enum class Mark : std::uint8_t { Field, Eor, Eoh };
    struct Specifier {
        qsizetype length = -1;  // -1: written without a length
        qsizetype end = 0;      // just after '>'
        int tag = -1;           // the known tag of the name, or -1
        Mark mark = Mark::Field;
    };
    // Parses the specifier at at into parsed_; false when there is none.
    bool parseSpecifier(qsizetype at);
    bool parseSpecifierByBytes(qsizetype at);
    bool keepParsed(qsizetype at, const Specifier& s, bool ok);
    bool atBoundary(qsizetype at);
    bool commentAt(qsizetype at);
    qsizetype nextBoundary(qsizetype from);
    qsizetype valueEnd(qsizetype valueBegin, qsizetype length);
    qsizetype utf8CharsEnd(qsizetype from, qsizetype chars, qsizetype limit);
    // The first "<" from from on (size when there is none).
    qsizetype nextLt(qsizetype from, qsizetype end);

    std::unique_ptr<AdifSource> own_;
    AdifSource& text_;
    qsizetype examined_ = 0;
    // The specifier parsed last, which the reader meets again when a value's end was
    // tested against it.
    qsizetype parsedAt_ = -1;
    bool parsedOk_ = false;
    Specifier parsed_;
    qsizetype pos_ = 0;
    qsizetype recordBegin_ = 0;
    AdifRecord header_;
    bool lotwReport_ = false;
};

// What the whole file holds, found before the import.
struct AdifFileSummary {
    bool eqslTag = false;     // an EQSL_QSL_RCVD field somewhere in the file
    bool lotwTag = false;     // a LOTW_QSL_RCVD field somewhere in the file
    bool lotwReport = false;  // a confirmation report of the LoTW service
    qsizetype lines = 0;      // lines of text in the file
};
AdifFileSummary summariseAdif(AdifSource& text);
AdifFileSummary summariseAdif(const QByteArray& data);

}  // namespace adif
