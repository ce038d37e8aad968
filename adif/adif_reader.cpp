#include "adif/adif_reader.h"

#include "widgets/field_chars.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace adif {

namespace {

constexpr std::array<const char*, kAdifTagCount> kTagNames = {
    "CALL",     "MODE",     "BAND",     "FREQ",     "QSO_DATE", "TIME_ON",       "TIME_OFF",      "CNTY",
    "QTH",      "NAME",     "QSL_RCVD", "QSL_SENT", "RST_RCVD", "RST_SENT",      "EQSL_QSL_RCVD", "LOTW_QSL_RCVD",
    "DXCC",     "PROGRAMID",
};

constexpr qsizetype kMaxNameLength = 64;
// A length at least this long runs past the end of any file; longer counts stay at it.
constexpr qsizetype kEndlessLength = qsizetype(1) << 56;

// The characters of a field name: letters, digits and "_", by a table of all bytes.
constexpr std::array<bool, 256> kNameChars = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    return table;
}();

bool isNameChar(char c) { return kNameChars[static_cast<unsigned char>(c)]; }
// The same for a byte of the text, -1 at its end.
bool isNameByte(int c) { return c >= 0 && kNameChars[c]; }

bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isBlankByte(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether length characters of name spell expected (in capitals) without regard to
// case. Clearing the bit that tells a small letter from a capital leaves every other
// character of a name (digits, "_") apart from every character of a tag.
bool sameNoCase(const char* name, const char* expected, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i)
        if ((name[i] & ~0x20) != expected[i]) return false;
    return true;
}

// Where a field name is looked for among the known tags: its length and its first
// and last letters give each known tag a slot of its own, so a name is compared with
// one tag at most.
int tagSlot(const char* name, qsizetype length) {
    return static_cast<int>((length + 3 * upper(name[0]) + upper(name[length - 1])) & 63);
}

struct TagSlots {
    std::array<std::int8_t, 64> tags{};
    std::array<qsizetype, kAdifTagCount> lengths{};
    TagSlots() {
        tags.fill(-1);
        for (int i = 0; i < kAdifTagCount; ++i) {
            lengths[i] = static_cast<qsizetype>(std::strlen(kTagNames[i]));
            std::int8_t& slot = tags[tagSlot(kTagNames[i], lengths[i])];
            if (slot >= 0) std::abort();  // two tags in one slot: the slot rule needs changing
            slot = static_cast<std::int8_t>(i);
        }
    }
};
const TagSlots kTagSlots;

// The known tag of a field name, or -1.
int tagIndexOf(const char* name, qsizetype length) {
    if (length <= 0) return -1;
    const int i = kTagSlots.tags[tagSlot(name, length)];
    if (i < 0) return -1;
    return length == kTagSlots.lengths[i] && sameNoCase(name, kTagNames[i], length) ? i : -1;
}

// A control character that never reaches the database: NUL and the others below
// blank, but tab, carriage return and line feed.
bool isDroppedControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 && c != '\t' && c != '\r' && c != '\n';
}

// The text of a value, trimmed, in capitals, with only the characters a field takes
// when they are typed (no control or format characters: a right-to-left override or
// DEL is left out, a line break or tab inside parts words as a blank), written into
// out (whose storage is reused when it is out's own). True when the bytes are not
// UTF-8 and were read as Latin-1.
bool valueText(const char* p, qsizetype length, QString& out) {
    if (std::any_of(p, p + length, isDroppedControl)) {
        QByteArray kept(p, length);
        kept.removeIf(isDroppedControl);
        return valueText(kept.constData(), kept.size(), out);
    }
    while (length > 0 && isBlank(*p)) {
        ++p;
        --length;
    }
    while (length > 0 && isBlank(p[length - 1])) --length;
    if (out.size() != length) out.resize(length);
    char16_t* ascii = reinterpret_cast<char16_t*>(out.data());
    qsizetype i = 0;
    for (; i < length; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c >= 0x7F || c < 0x20) break;
        ascii[i] = static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    }
    if (i == length) return false;
    // Most files are UTF-8; older ones are in the Windows Latin-1 code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(QByteArrayView(p, length));
    const bool latin1 = utf8.hasError();
    if (latin1) decoded = QString::fromLatin1(p, length);
    for (QChar& c : decoded)
        if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
    out = core::takenText(decoded, core::FieldRules{}, -1).trimmed().toUpper();
    return latin1;
}

// A byte after which a value is read through valueText() alone: a control character,
// DEL, or one of a character beyond ASCII.
bool needsFullReading(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x7F || (u < 0x20 && !isBlank(c));
}

}  // namespace

const char* adifTagName(AdifTag tag) { return kTagNames[static_cast<int>(tag)]; }

void AdifRecord::clear() {
    spans_.fill(Span{});
    latin1_ = 0;
}

QByteArrayView AdifRecord::bytes(const Span& s) const {
    if (s.begin < 0 || !source_) return {};
    if (s.length <= kMaxValueBytes) return source_->view(s.begin, s.length);
    // A value cut where it is read ends before a character, not inside one.
    const QByteArrayView v = source_->view(s.begin, kMaxValueBytes + 1);
    qsizetype n = std::min(v.size(), kMaxValueBytes);
    for (int back = 0; back < 3 && n > 0 && n < v.size() && (static_cast<unsigned char>(v[n]) & 0xC0) == 0x80; ++back) --n;
    return v.first(n);
}

QString AdifRecord::value(AdifTag tag) const {
    QString text;
    valueInto(tag, text);
    return text;
}

void AdifRecord::valueInto(AdifTag tag, QString& out) const {
    const QByteArrayView v = bytes(spans_[index(tag)]);
    if (valueText(v.data(), v.size(), out)) latin1_ |= 1u << index(tag);
}

bool AdifRecord::valueEmpty(AdifTag tag) const {
    const QByteArrayView v = bytes(spans_[index(tag)]);
    if (std::any_of(v.begin(), v.end(), needsFullReading)) return value(tag).isEmpty();
    return std::all_of(v.begin(), v.end(), isBlank);
}

bool AdifRecord::valueIs(AdifTag tag, QLatin1StringView text) const {
    const Span& s = spans_[index(tag)];
    if (s.begin < 0 || !source_) return text.isEmpty();
    const QByteArrayView v = bytes(s);
    const char* p = v.data();
    qsizetype length = v.size();
    while (length > 0 && isBlank(*p)) {
        ++p;
        --length;
    }
    while (length > 0 && isBlank(p[length - 1])) --length;
    if (std::any_of(p, p + length, needsFullReading)) return value(tag) == text;
    if (length != text.size()) return false;
    for (qsizetype i = 0; i < length; ++i)
        if (upper(p[i]) != text.data()[i]) return false;
    return true;
}

AdifReader::AdifReader(AdifSource& text) : text_(text) {
    // A byte-order mark is not part of the text.
    if (text_.byte(0) == 0xEF && text_.byte(1) == 0xBB && text_.byte(2) == 0xBF) pos_ = 3;
    recordBegin_ = pos_;
}

AdifReader::AdifReader(const QByteArray& data) : own_(std::make_unique<AdifSource>(data)), text_(*own_) {
    if (data.startsWith("\xEF\xBB\xBF")) pos_ = 3;
    recordBegin_ = pos_;
}

qsizetype AdifReader::nextLt(qsizetype from, qsizetype end) {
    const qsizetype start = from;
    while (from < end) {
        QByteArrayView piece = text_.viewAhead(from);
        if (piece.isEmpty()) break;
        if (piece.size() > end - from) piece = piece.first(end - from);
        if (const void* lt = std::memchr(piece.data(), '<', static_cast<size_t>(piece.size()))) {
            const qsizetype at = from + (static_cast<const char*>(lt) - piece.data());
            examined_ += at + 1 - start;
            return at;
        }
        from += piece.size();
    }
    examined_ += from - start;
    return end;
}

namespace {

// What a name is: a known tag, the end of a record or of the header, or another field.
template <typename Specifier, typename Mark>
void classify(const char* name, qsizetype length, Specifier& s) {
    s.tag = tagIndexOf(name, length);
    s.mark = Mark::Field;
    if (length == 3 && sameNoCase(name, "EOR", 3)) s.mark = Mark::Eor;
    else if (length == 3 && sameNoCase(name, "EOH", 3)) s.mark = Mark::Eoh;
}

// The longest specifier read from one view: a name, a length of a few digits and a
// type. Longer ones are read a byte at a time.
constexpr qsizetype kSpecifierView = 96;

}  // namespace

// Keeps the specifier parsed at at, field by field (the reading meets it again).
bool AdifReader::keepParsed(qsizetype at, const Specifier& s, bool ok) {
    parsedAt_ = at;
    parsedOk_ = ok;
    parsed_.length = s.length;
    parsed_.end = s.end;
    parsed_.tag = s.tag;
    parsed_.mark = s.mark;
    return ok;
}

bool AdifReader::parseSpecifier(qsizetype at) {
    if (at == parsedAt_) return parsedOk_;
    const QByteArrayView v = text_.view(at, kSpecifierView);
    const char* d = v.data();
    const qsizetype size = v.size();
    Specifier s;
    bool ok = false;
    qsizetype p = 1;
    while (p < size && isNameChar(d[p]) && p - 1 <= kMaxNameLength) ++p;
    const qsizetype nameLength = p - 1;
    if (p >= size) return parseSpecifierByBytes(at);  // runs on past the view
    if (nameLength > 0 && nameLength <= kMaxNameLength) {
        if (d[p] == '>') {
            s.length = -1;
            s.end = at + p + 1;
            ok = true;
        } else if (d[p] == ':') {
            ++p;
            const qsizetype digitsBegin = p;
            qsizetype length = 0;
            for (; p < size && d[p] >= '0' && d[p] <= '9'; ++p)
                length = length >= kEndlessLength ? kEndlessLength : length * 10 + (d[p] - '0');
            if (p < size && p > digitsBegin && d[p] == ':') {  // data type indicator
                ++p;
                const qsizetype typeBegin = p;
                while (p < size && isLetter(d[p]) && p - typeBegin < 8) ++p;
            }
            if (p >= size) return parseSpecifierByBytes(at);
            if (p > digitsBegin && d[p] == '>') {
                s.length = length;
                s.end = at + p + 1;
                ok = true;
            }
        }
        if (ok) classify<Specifier, Mark>(d + 1, nameLength, s);
    }
    examined_ += p + 1;
    return keepParsed(at, s, ok);
}

// The same for a specifier that runs on past one view: a long length, or the end of
// the text.
bool AdifReader::parseSpecifierByBytes(qsizetype at) {
    Specifier s;
    bool ok = false;
    qsizetype p = at + 1;
    const qsizetype nameBegin = p;
    char name[kMaxNameLength + 1];
    int c = text_.byte(p);
    for (; isNameByte(c) && p - nameBegin <= kMaxNameLength; c = text_.byte(++p))
        if (p - nameBegin < kMaxNameLength) name[p - nameBegin] = static_cast<char>(c);
    const qsizetype nameLength = p - nameBegin;
    if (nameLength > 0 && c >= 0 && nameLength <= kMaxNameLength) {
        if (c == '>') {
            s.length = -1;
            s.end = p + 1;
            ok = true;
        } else if (c == ':') {
            c = text_.byte(++p);
            const qsizetype digitsBegin = p;
            qsizetype length = 0;
            // Any number of digits: a count too long for any file stays at kEndlessLength.
            for (; c >= '0' && c <= '9'; c = text_.byte(++p))
                length = length >= kEndlessLength ? kEndlessLength : length * 10 + (c - '0');
            if (p > digitsBegin && c == ':') {  // data type indicator
                c = text_.byte(++p);
                const qsizetype typeBegin = p;
                while (isLetter(c) && p - typeBegin < 8) c = text_.byte(++p);
            }
            if (p > digitsBegin && c == '>') {
                s.length = length;
                s.end = p + 1;
                ok = true;
            }
        }
        if (ok) classify<Specifier, Mark>(name, nameLength, s);
    }
    examined_ += p - at + 1;
    return keepParsed(at, s, ok);
}

// True when only blanks lie between at and the next data specifier (or the end).
bool AdifReader::atBoundary(qsizetype at) {
    const qsizetype from = at;
    int c = text_.byte(at);
    while (isBlankByte(c)) c = text_.byte(++at);
    examined_ += at - from + 1;
    if (c < 0) return true;
    if (c != '<') return false;
    if (!parseSpecifier(at)) return false;
    return parsed_.length >= 0 || parsed_.mark != Mark::Field;
}

// True when a comment follows at: blanks, then "//".
bool AdifReader::commentAt(qsizetype at) {
    const qsizetype from = at;
    int c = text_.byte(at);
    while (isBlankByte(c)) c = text_.byte(++at);
    examined_ += at - from + 2;
    return at > from && c == '/' && text_.byte(at + 1) == '/';
}

// The first data specifier from from on (or the end of the text).
qsizetype AdifReader::nextBoundary(qsizetype from) {
    qsizetype p = nextLt(from, text_.size());
    while (p < text_.size() && !atBoundary(p)) p = nextLt(p + 1, text_.size());
    return std::min(p, text_.size());
}

// The end of chars UTF-8 characters from from; -1 when the text is not UTF-8 there
// or they do not end by limit.
qsizetype AdifReader::utf8CharsEnd(qsizetype from, qsizetype chars, qsizetype limit) {
    if (chars > limit - from) return -1;  // every character takes a byte at least
    qsizetype p = from;
    qsizetype result = -1;
    for (qsizetype n = 0;; ++n) {
        if (n == chars) {
            result = p;
            break;
        }
        if (p >= limit) break;
        const int c = text_.byte(p);
        qsizetype len = 1;
        if (c < 0 || c >= 0xF8) break;
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC2 && c < 0xE0) len = 2;
        else if (c >= 0x80) break;
        bool valid = p + len <= limit;
        for (qsizetype k = 1; valid && k < len; ++k) valid = (text_.byte(p + k) & 0xC0) == 0x80;
        if (!valid) break;
        p += len;
    }
    examined_ += p - from;
    return result;
}

qsizetype AdifReader::valueEnd(qsizetype valueBegin, qsizetype length) {
    const qsizetype size = text_.size();
    const bool pastEnd = length > size - valueBegin;
    const qsizetype byteEnd = pastEnd ? size : valueBegin + length;
    if (!pastEnd && atBoundary(byteEnd)) return byteEnd;

    // A count that runs into the next field: the value ends before that field.
    qsizetype before = byteEnd;
    for (qsizetype p = nextLt(valueBegin, byteEnd); p < byteEnd; p = nextLt(p + 1, byteEnd))
        if (atBoundary(p)) {
            before = p;
            break;
        }

    // Some programs count characters of UTF-8 text, not bytes, so the count ends
    // short of the value. The characters are walked no further than four times as
    // far as the reader moves anyway (plus a little), which keeps reading linear in
    // the file's size whatever the counts say.
    if (!pastEnd) {
        const qsizetype limit = std::min(size, valueBegin + 4 * (before - valueBegin) + 64);
        const qsizetype charEnd = utf8CharsEnd(valueBegin, length, limit);
        if (charEnd > byteEnd && atBoundary(charEnd)) return charEnd;
    }
    if (pastEnd || before < byteEnd) return before;
    // The count ends short of the next field. A comment after it (confirmation
    // reports write "WI,WINNEBAGO // Winnebago") is no part of the value; any other
    // text is: the count was cut short ("<CNTY:8>TX,HARRIS").
    if (commentAt(byteEnd)) return byteEnd;
    return nextBoundary(byteEnd);
}

bool AdifReader::next(AdifRecord& record) {
    record.clear();
    record.source_ = &text_;
    record.lotwReport_ = lotwReport_;
    recordBegin_ = pos_;
    text_.keepFrom(recordBegin_);
    while (!text_.changed()) {
        const qsizetype lt = nextLt(pos_, text_.size());
        if (lt >= text_.size()) break;
        if (!parseSpecifier(lt)) {
            pos_ = lt + 1;
            continue;
        }
        if (parsed_.mark == Mark::Eor) {
            pos_ = parsed_.end;
            if (text_.changed()) break;
            return true;
        }
        if (parsed_.mark == Mark::Eoh) {
            // What came before is the header; the records follow.
            header_ = record;
            lotwReport_ = header_.value(AdifTag::ProgramId) == QLatin1String("LOTW");
            record.clear();
            record.lotwReport_ = lotwReport_;
            pos_ = parsed_.end;
            recordBegin_ = pos_;
            text_.keepFrom(recordBegin_);
            continue;
        }
        // The specifier is parsed again in finding the value's end: its fields are kept.
        const int tag = parsed_.tag;
        const qsizetype valueBegin = parsed_.end;
        const qsizetype length = parsed_.length;
        // Written without a length, the value runs to the next "<".
        const qsizetype end = length < 0 ? nextLt(valueBegin, text_.size()) : valueEnd(valueBegin, length);
        if (tag >= 0 && record.spans_[tag].begin < 0) record.spans_[tag] = {valueBegin, end - valueBegin};
        pos_ = std::max(end, valueBegin);
    }
    pos_ = std::max(pos_, text_.size());
    return false;
}

AdifFileSummary summariseAdif(AdifSource& text) {
    AdifFileSummary summary;
    qsizetype breaks = 0;
    qsizetype at = 0;
    for (;;) {
        // The last bytes of a piece that the text goes on after are looked at again
        // with the next piece, so that no name is cut.
        constexpr qsizetype kOverlap = kMaxNameLength + 2;
        text.keepFrom(at);
        QByteArrayView piece = text.viewAhead(at);
        if (piece.size() <= kOverlap && at + piece.size() < text.size()) piece = text.view(at, 4 * kOverlap);
        if (piece.isEmpty()) break;
        const char* d = piece.data();
        const char* end = d + piece.size();
        const char* stop = at + piece.size() < text.size() && piece.size() > kOverlap ? end - kOverlap : end;
        breaks += std::count(d, stop, '\n');
        // Once both tags are found, only the lines are left to count.
        for (const char* p = d; !(summary.eqslTag && summary.lotwTag) &&
                                (p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(stop - p))));
             ++p) {
            const char* q = p + 1;
            while (q < end && q - p <= kMaxNameLength && isNameChar(*q)) ++q;
            if (q >= end || (*q != ':' && *q != '>')) continue;
            const int tag = tagIndexOf(p + 1, q - (p + 1));
            if (tag == static_cast<int>(AdifTag::EqslQslRcvd)) summary.eqslTag = true;
            else if (tag == static_cast<int>(AdifTag::LotwQslRcvd)) summary.lotwTag = true;
        }
        at += stop - d;
    }
    summary.lines = at > 0 && text.byte(at - 1) != '\n' ? breaks + 1 : breaks;
    AdifReader reader(text);
    AdifRecord first;
    summary.lotwReport = reader.next(first) && first.fromLotwReport();
    return summary;
}

AdifFileSummary summariseAdif(const QByteArray& data) {
    AdifSource text(data);
    return summariseAdif(text);
}

}  // namespace adif
