#pragma once
// Key filters of the entry fields: the characters a field accepts (others are refused
// with a beep), upper case, a typing limit, and Enter moving on to the next field. Text
// pasted or dropped into a field keeps the same rules.
#include "widgets/field_chars.h"

#include <QObject>
#include <functional>

class QWidget;

namespace logbook {

class TypingFilter : public QObject {
    Q_OBJECT
public:
    enum Accept {
        AnyText,      // every character
        CallChars,    // letters, digits and "/"
        Digits,       // "0" to "9"
        ReportDigits  // "1" to "9"
    };
    // Installs itself on the widget (a line edit or combo box).
    TypingFilter(QWidget* target, Accept accept, bool upperCase, int maxLength = 0);
    // What Enter does instead of moving to the next field.
    void setEnterAction(std::function<void()> action) { enter_ = std::move(action); }
    // True while Backspace is held down in the target.
    bool backspaceDown() const { return backspace_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* target_;
    Accept accept_;
    bool upper_;
    int maxLength_;
    bool backspace_ = false;
    std::function<void()> enter_;
};

// True when a character may stand in a callsign (the rule files' values keep too).
using core::isCallChar;

}  // namespace logbook
