#pragma once
// The characters an entry field takes, as pure functions of the text: the rules typing
// keeps, which pasted text and values read from files keep too. No SQL, no widgets;
// any thread; nothing throws.
#include <QChar>
#include <QString>
#include <functional>

namespace core {

// True when a character may stand in a callsign: a letter A to Z (either case), a digit
// or "/".
bool isCallChar(QChar c);

struct FieldRules {
    std::function<bool(QChar)> accepts;  // the characters typing takes; none: every printable one
    bool upperCase = false;
    int maxLength = 0;  // the typing limit; 0 for none
};

// What a field takes of a text when room characters are left (negative: no limit):
// only printable characters the rules accept (no control or format characters such
// as a right-to-left override), upper-cased where the rules say; *refused tells
// whether characters were left out.
QString takenText(const QString& text, const FieldRules& rules, int room, bool* refused = nullptr);

}  // namespace core
