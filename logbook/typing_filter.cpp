#include "logbook/typing_filter.h"

#include "widgets/paste_rules.h"
#include "desktop/platform.h"
#include "logbook/date_field.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <QWidget>

namespace logbook {

namespace {

// Turns typed text into capitals as it is typed.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

QLineEdit* lineEditOf(QObject* o) {
    if (auto* e = qobject_cast<QLineEdit*>(o)) return e;
    if (auto* c = qobject_cast<QComboBox*>(o)) return c->lineEdit();
    return nullptr;
}

}  // namespace

TypingFilter::TypingFilter(QWidget* target, Accept accept, bool upperCase, int maxLength)
    : QObject(target), target_(target), accept_(accept), upper_(upperCase), maxLength_(maxLength) {
    target->installEventFilter(this);
    QLineEdit* edit = lineEditOf(target);
    if (edit && edit != target) edit->installEventFilter(this);
    if (edit && upper_ && edit->inputMask().isEmpty()) edit->setValidator(new UpperCaseValidator(edit));
    // Pasted and dropped text keeps the same rules (a masked edit keeps its mask's, a
    // date field takes a pasted date part by part itself).
    if (edit && edit->inputMask().isEmpty() && !qobject_cast<DateField*>(edit)) {
        std::function<bool(QChar)> accepts;
        switch (accept_) {
        case AnyText: break;
        case CallChars: accepts = isCallChar; break;
        case Digits: accepts = [](QChar c) { return c >= u'0' && c <= u'9'; }; break;
        case ReportDigits: accepts = [](QChar c) { return c >= u'1' && c <= u'9'; }; break;
        }
        new core::PasteRules(edit, {accepts, upper_, maxLength_});
    }
}

bool TypingFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
        backspace_ = false;
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Backspace) {
        backspace_ = true;
        return false;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (enter_) {
            enter_();
        } else {
            // Enter moves on as Tab would.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(target_, &tab);
        }
        return true;
    }
    // Shortcuts (copy, paste, cut) and keys without text pass.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    if (text.isEmpty() || !text[0].isPrint()) return false;
    for (const QChar c : text) {
        bool ok = true;
        switch (accept_) {
        case AnyText: break;
        case CallChars: ok = isCallChar(c); break;
        case Digits: ok = c >= '0' && c <= '9'; break;
        case ReportDigits: ok = c >= '1' && c <= '9'; break;
        }
        if (!ok) {
            core::beep();
            return true;
        }
    }
    QLineEdit* edit = lineEditOf(watched);
    if (!edit) return false;
    // The limit holds for typing only: text the program sets is shown whole.
    if (maxLength_ > 0 && edit->text().size() - edit->selectedText().size() + text.size() > maxLength_) return true;
    return false;
}

}  // namespace logbook
