#include "adif/adif_reader.h"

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
constexpr qsizetype kMaxLengthDigits = 9;

// The characters of a field name: letters, digits and "_", by a table of all bytes.
constexpr std::array<bool, 256> kNameChars = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    return table;
}();

bool isNameChar(char c) { return kNameChars[static_cast<unsigned char>(c)]; }

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether length characters of name spell expected (in capitals) without regard to
// case. Clearing the bit that tells a small letter from a capital leaves every other
// character of a name (digits, "_") apart from every character of a tag.
bool sameNoCase(const char* name, const char* expected, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i)
        if ((name[i] & ~0x20) != expected[i]) return false;
    return true;
}

template <qsizetype N>
bool nameIs(const char* name, qsizetype length, const char (&expected)[N]) {
    return length == N - 1 && sameNoCase(name, expected, length);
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

// The text of a value, trimmed, in capitals, without control characters, written
// into out (whose storage is reused when it is out's own).
void valueText(const char* p, qsizetype length, QString& out) {
    if (std::any_of(p, p + length, isDroppedControl)) {
        QByteArray kept(p, length);
        kept.removeIf(isDroppedControl);
        valueText(kept.constData(), kept.size(), out);
        return;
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
        if (c >= 0x80) break;
        ascii[i] = static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    }
    if (i == length) return;
    // Most files are UTF-8; older ones are in the Windows Latin-1 code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(QByteArrayView(p, length));
    if (utf8.hasError()) decoded = QString::fromLatin1(p, length);
    out = decoded.trimmed().toUpper();
}

}  // namespace

const char* adifTagName(AdifTag tag) { return kTagNames[static_cast<int>(tag)]; }

void AdifRecord::clear() {
    spans_.fill(Span{});
}

QString AdifRecord::value(AdifTag tag) const {
    QString text;
    valueInto(tag, text);
    return text;
}

void AdifRecord::valueInto(AdifTag tag, QString& out) const {
    const Span& s = spans_[index(tag)];
    if (s.begin < 0 || !data_) {
        out.resize(0);
        return;
    }
    valueText(data_->constData() + s.begin, s.length, out);
}

bool AdifRecord::valueEmpty(AdifTag tag) const {
    const Span& s = spans_[index(tag)];
    if (s.begin < 0 || !data_) return true;
    const char* p = data_->constData() + s.begin;
    return std::all_of(p, p + s.length, [](char c) { return isBlank(c) || isDroppedControl(c); });
}

bool AdifRecord::valueIs(AdifTag tag, QLatin1StringView text) const {
    const Span& s = spans_[index(tag)];
    if (s.begin < 0 || !data_) return text.isEmpty();
    const char* p = data_->constData() + s.begin;
    qsizetype length = s.length;
    while (length > 0 && isBlank(*p)) {
        ++p;
        --length;
    }
    while (length > 0 && isBlank(p[length - 1])) --length;
    if (std::any_of(p, p + length, isDroppedControl)) return value(tag) == text;
    if (length != text.size()) return false;
    for (qsizetype i = 0; i < length; ++i)
        if (upper(p[i]) != text.data()[i]) return false;
    return true;
}

AdifReader::AdifReader(const QByteArray& data) : data_(data) {
    // A byte-order mark is not part of the text.
    if (data_.startsWith("\xEF\xBB\xBF")) pos_ = 3;
}

qsizetype AdifReader::nextLt(qsizetype from, qsizetype end) {
    const char* d = data_.constData();
    const void* lt = from < end ? std::memchr(d + from, '<', static_cast<size_t>(end - from)) : nullptr;
    const qsizetype at = lt ? static_cast<const char*>(lt) - d : end;
    examined_ += (lt ? at + 1 : at) - from;
    return at;
}

bool AdifReader::parseSpecifier(qsizetype at, Specifier* out) {
    if (at == parsedAt_) {
        *out = parsed_;
        return parsedOk_;
    }
    const char* d = data_.constData();
    const qsizetype size = data_.size();
    Specifier s;
    bool ok = false;
    qsizetype p = at + 1;
    const qsizetype nameBegin = p;
    while (p < size && isNameChar(d[p]) && p - nameBegin <= kMaxNameLength) ++p;
    if (p > nameBegin && p < size && p - nameBegin <= kMaxNameLength) {
        s.nameBegin = nameBegin;
        s.nameLength = p - nameBegin;
        if (d[p] == '>') {
            s.length = -1;
            s.end = p + 1;
            ok = true;
        } else if (d[p] == ':') {
            ++p;
            const qsizetype digitsBegin = p;
            qsizetype length = 0;
            while (p < size && d[p] >= '0' && d[p] <= '9' && p - digitsBegin < kMaxLengthDigits) {
                length = length * 10 + (d[p] - '0');
                ++p;
            }
            if (p > digitsBegin && p < size && d[p] == ':') {  // data type indicator
                ++p;
                const qsizetype typeBegin = p;
                while (p < size && isLetter(d[p]) && p - typeBegin < 8) ++p;
            }
            if (p > digitsBegin && p < size && d[p] == '>') {
                s.length = length;
                s.end = p + 1;
                ok = true;
            }
        }
    }
    examined_ += std::min(p, size - 1) - at + 1;
    parsedAt_ = at;
    parsedOk_ = ok;
    parsed_ = s;
    *out = s;
    return ok;
}

// True when only blanks lie between at and the next data specifier (or the end).
bool AdifReader::atBoundary(qsizetype at) {
    const char* d = data_.constData();
    const qsizetype size = data_.size();
    const qsizetype from = at;
    while (at < size && isBlank(d[at])) ++at;
    examined_ += at - from + 1;
    if (at >= size) return true;
    if (d[at] != '<') return false;
    Specifier s;
    if (!parseSpecifier(at, &s)) return false;
    if (s.length >= 0) return true;
    const char* name = d + s.nameBegin;
    return nameIs(name, s.nameLength, "EOR") || nameIs(name, s.nameLength, "EOH");
}

// The end of chars UTF-8 characters from from; -1 when the text is not UTF-8 there
// or they do not end by limit.
qsizetype AdifReader::utf8CharsEnd(qsizetype from, qsizetype chars, qsizetype limit) {
    const auto* d = reinterpret_cast<const unsigned char*>(data_.constData());
    if (chars > limit - from) return -1;  // every character takes a byte at least
    qsizetype p = from;
    qsizetype result = -1;
    for (qsizetype n = 0;; ++n) {
        if (n == chars) {
            result = p;
            break;
        }
        if (p >= limit) break;
        const unsigned char c = d[p];
        qsizetype len = 1;
        if (c >= 0xF8) break;
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC2 && c < 0xE0) len = 2;
        else if (c >= 0x80) break;
        bool valid = p + len <= limit;
        for (qsizetype k = 1; valid && k < len; ++k) valid = (d[p + k] & 0xC0) == 0x80;
        if (!valid) break;
        p += len;
    }
    examined_ += p - from;
    return result;
}

qsizetype AdifReader::valueEnd(qsizetype valueBegin, qsizetype length) {
    const qsizetype size = data_.size();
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
    // Where the count holds, anything after the value up to the next field is a
    // comment (confirmation reports write "WI,WINNEBAGO // Winnebago").
    return before;
}

bool AdifReader::next(AdifRecord& record) {
    record.clear();
    record.data_ = &data_;
    record.lotwReport_ = lotwReport_;
    const char* d = data_.constData();
    const qsizetype size = data_.size();
    recordBegin_ = pos_;
    while (pos_ < size) {
        const qsizetype lt = nextLt(pos_, size);
        if (lt >= size) break;
        Specifier s;
        if (!parseSpecifier(lt, &s)) {
            pos_ = lt + 1;
            continue;
        }
        const char* name = d + s.nameBegin;
        if (nameIs(name, s.nameLength, "EOR")) {
            pos_ = s.end;
            return true;
        }
        if (nameIs(name, s.nameLength, "EOH")) {
            // What came before is the header; the records follow.
            header_ = record;
            lotwReport_ = header_.value(AdifTag::ProgramId) == QLatin1String("LOTW");
            record.clear();
            record.lotwReport_ = lotwReport_;
            pos_ = s.end;
            recordBegin_ = pos_;
            continue;
        }
        qsizetype end;
        if (s.length < 0) {
            // Written without a length: the value runs to the next "<".
            end = nextLt(s.end, size);
        } else {
            end = valueEnd(s.end, s.length);
        }
        const int tag = tagIndexOf(name, s.nameLength);
        if (tag >= 0 && record.spans_[tag].begin < 0) record.spans_[tag] = {s.end, end - s.end};
        pos_ = end;
    }
    pos_ = size;
    return false;
}

qsizetype countLines(const char* begin, const char* end) {
    if (begin >= end) return 0;
    const qsizetype breaks = std::count(begin, end, '\n');
    return end[-1] == '\n' ? breaks : breaks + 1;
}

AdifFileSummary summariseAdif(const QByteArray& data, const std::function<void(qsizetype)>& passed) {
    constexpr qsizetype kPiece = 8 << 20;
    AdifFileSummary summary;
    const char* d = data.constData();
    const char* end = d + data.size();
    qsizetype breaks = 0;
    for (const char* piece = d; piece < end; piece += std::min<qsizetype>(kPiece, end - piece)) {
        const char* pieceEnd = piece + std::min<qsizetype>(kPiece, end - piece);
        breaks += std::count(piece, pieceEnd, '\n');
        // Once both tags are found, only the lines are left to count.
        for (const char* p = piece; !(summary.eqslTag && summary.lotwTag) &&
                                    (p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(pieceEnd - p))));
             ++p) {
            const char* q = p + 1;
            while (q < end && isNameChar(*q)) ++q;
            if (q >= end || (*q != ':' && *q != '>')) continue;
            const int tag = tagIndexOf(p + 1, q - (p + 1));
            if (tag == static_cast<int>(AdifTag::EqslQslRcvd)) summary.eqslTag = true;
            else if (tag == static_cast<int>(AdifTag::LotwQslRcvd)) summary.lotwTag = true;
        }
        if (passed) passed(pieceEnd - d);
    }
    summary.lines = end > d && end[-1] != '\n' ? breaks + 1 : breaks;
    AdifReader reader(data);
    AdifRecord first;
    summary.lotwReport = reader.next(first) && first.fromLotwReport();
    return summary;
}

}  // namespace adif
