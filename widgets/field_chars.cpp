#include "widgets/field_chars.h"

namespace core {

bool isCallChar(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '/';
}

QString takenText(const QString& text, const FieldRules& rules, int room, bool* refused) {
    QString taken;
    bool left = false;
    for (qsizetype i = 0; i < text.size();) {
        // A character beyond the first 65,536 (an emoji) is two of the text's units.
        const QChar c = text[i];
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t u = pair ? QChar::surrogateToUcs4(c, text[i + 1]) : c.unicode();
        const qsizetype units = pair ? 2 : 1;
        const bool printable = QChar::isPrint(u);
        if (!printable || (rules.accepts && (pair || !rules.accepts(c)))) {
            // Line ends and tabs of a copied line are not characters a user types.
            if (printable || !QChar::isSpace(u)) left = true;
        } else {
            taken.append(text.constData() + i, units);
        }
        i += units;
    }
    if (rules.upperCase) taken = taken.toUpper();
    if (room >= 0 && taken.size() > room) taken.truncate(room);
    if (refused) *refused = left;
    return taken;
}

}  // namespace core
