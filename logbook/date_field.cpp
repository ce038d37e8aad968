/*
 * A line edit that takes a date as dd/MM/yyyy in three parts (day, month and year) at fixed places
 * in the text, with underscores for digits not yet given. A click or an arrow key chooses a part
 * and selects it (part_). Digits typed go into that part right-justified with zeros, and typed_
 * holds the digits typed since the part was chosen. A full part, or a first digit that no longer
 * value can follow, moves on by itself to the next part; movedOnByItself_ notes this so that the
 * slash typed after it is swallowed. Up and Down step the chosen part, Backspace and Delete clear
 * it, a paste is fed through the same typing path, and date() reads the text back, giving an
 * invalid QDate for anything incomplete.
 */
#include "logbook/date_field.h"

#include "desktop/platform.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>

namespace logbook {

namespace {

// Where each part starts in "dd/MM/yyyy" and how wide it is: the day takes places 0 to 1, the
// month 3 to 4 and the year 6 to 9.
constexpr int kStart[3] = {0, 3, 6};
constexpr int kWidth[3] = {2, 2, 4};
const QString kBlank = QStringLiteral("__/__/____");
// Years before this read as no date.
constexpr int kFirstYear = 1900;

bool isSeparator(QChar c) { return c == u'/' || c == u'.' || c == u'-' || c == u' '; }

// Maps a cursor position to a part. A position just before a slash still counts as the part on its
// left, so 2 is the day and 5 is the month.
int partAt(int position) { return position <= 2 ? 0 : position <= 5 ? 1 : 2; }

}  // namespace

// Starts blank. Drag, drop and input methods are off, so text reaches the field only through its
// own key and paste handling.
DateField::DateField(QWidget* parent) : QLineEdit(parent) {
    setText(kBlank);
    setAcceptDrops(false);
    setDragEnabled(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

QDate DateField::date() const {
    // Anything with an underscore, another separator or another length fails the shape and gives
    // an invalid date; so does an impossible day such as 31/02, since QDate rejects it.
    static const QRegularExpression shape(QStringLiteral("\\A(\\d\\d)/(\\d\\d)/(\\d\\d\\d\\d)\\z"));
    const QRegularExpressionMatch m = shape.match(text());
    if (!m.hasMatch()) return {};
    // A year typed short ("26" shows as 0026) is no QSO's year.
    const int year = m.captured(3).toInt();
    if (year < kFirstYear) return {};
    return QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
}

// An invalid date shows the blank. Typing starts again from the day, which is selected only if the
// field has focus.
void DateField::setDate(const QDate& date) {
    setText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : kBlank);
    part_ = 0;
    typed_.clear();
    movedOnByItself_ = false;
    if (hasFocus()) choosePart(0);
}

// Clearing typed_ means the next digit starts this part afresh rather than adding to what it
// showed.
void DateField::choosePart(int part) {
    part_ = part;
    typed_.clear();
    movedOnByItself_ = false;
    setSelection(kStart[part], kWidth[part]);
}

void DateField::setPartText(int part, const QString& digits) {
    QString t = text();
    // Text that has lost the mask's shape is replaced by the blank before the part is written.
    if (t.size() != kBlank.size() || t[2] != u'/' || t[5] != u'/') t = kBlank;
    // Digits are right-justified with zeros: a typed 7 shows as 07 in the day, and 20 shows as
    // 0020 in the year. No digits show as underscores.
    const QString shown = digits.isEmpty() ? QString(kWidth[part], u'_') : digits.rightJustified(kWidth[part], u'0');
    t.replace(kStart[part], kWidth[part], shown);
    setText(t);
}

void DateField::typeDigit(QChar digit) {
    // With the whole text selected, typing starts a new date from the day.
    if (hasSelectedText() && selectedText() == text()) choosePart(0);
    typed_ += digit;
    setPartText(part_, typed_);
    // A part is done when it holds all its digits, or when its first digit can begin no
    // longer day (4 to 9) or month (2 to 9).
    const bool done = typed_.size() == kWidth[part_] || (typed_.size() == 1 && part_ == 0 && digit > u'3') ||
                      (typed_.size() == 1 && part_ == 1 && digit > u'1');
    // An unfinished part keeps its digits, and the cursor goes to its end, which ends the
    // selection.
    if (!done) {
        setCursorPosition(kStart[part_] + kWidth[part_]);
        return;
    }
    // Typing 5 in the day shows 05, moves on to the month and sets movedOnByItself_, so a slash
    // typed next is dropped. The year has no next part: a full year stays selected, and the next
    // digit starts it again.
    const bool movesOn = part_ < 2;
    choosePart(movesOn ? part_ + 1 : part_);
    movedOnByItself_ = movesOn;
}

void DateField::typeSeparator() {
    // The slash after a part that moved on by itself is the one already passed.
    if (typed_.isEmpty() && movedOnByItself_) {
        movedOnByItself_ = false;
        return;
    }
    // A slash after some digits, or on an untouched part, moves on to the next part; on the year
    // it does nothing.
    if (part_ < 2) choosePart(part_ + 1);
}

void DateField::clearPart() {
    // With everything selected, the whole date is cleared.
    if (hasSelectedText() && selectedText() == text()) {
        setText(kBlank);
        choosePart(0);
        return;
    }
    const bool blank = text().mid(kStart[part_], kWidth[part_]) == QString(kWidth[part_], u'_');
    // On a part that is already blank with nothing typed, Backspace or Delete goes back to the
    // previous part and leaves it as it was.
    if (blank && typed_.isEmpty() && part_ > 0) {
        choosePart(part_ - 1);
        return;
    }
    // Otherwise this part is blanked and chosen again.
    setPartText(part_, QString());
    choosePart(part_);
}

// Only a complete, valid date can be stepped; an incomplete one beeps.
void DateField::step(int delta) {
    QDate d = date();
    if (!d.isValid()) {
        core::beep();
        return;
    }
    // When a month or year step lands on a day that does not exist, QDate moves it to the month's
    // last day: stepping 31/01/2024 up a month gives 29/02/2024.
    d = part_ == 0 ? d.addDays(delta) : part_ == 1 ? d.addMonths(delta) : d.addYears(delta);
    setText(d.toString(QStringLiteral("dd/MM/yyyy")));
    choosePart(part_);
}

void DateField::paste() {
    // Any character other than a digit or a separator rejects the whole paste with a beep and
    // leaves the field as it was.
    const QString pasted = QGuiApplication::clipboard()->text().trimmed();
    if (pasted.isEmpty()) return;
    for (const QChar c : pasted) {
        if (!c.isDigit() && !isSeparator(c)) {
            core::beep();
            return;
        }
    }
    // A pasted date replaces the whole date, as if typed from its day.
    choosePart(0);
    // Traced: "1.2.2024" types day 1, and the dot moves on with the day showing 01. Month 2 moves
    // on by itself, so the next dot is dropped, and the year fills with 2024.
    for (const QChar c : pasted) {
        if (c.isDigit())
            typeDigit(c);
        else
            typeSeparator();
    }
}

void DateField::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Cut only copies, so the mask is never emptied this way.
    if (event->matches(QKeySequence::Cut)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left: choosePart(qMax(0, part_ - 1)); return;
    case Qt::Key_Right: choosePart(qMin(2, part_ + 1)); return;
    case Qt::Key_Home: choosePart(0); return;
    case Qt::Key_End: choosePart(2); return;
    // Up and Down step the chosen part by one.
    case Qt::Key_Up: step(1); return;
    case Qt::Key_Down: step(-1); return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: clearPart(); return;
    default: break;
    }
    // Other shortcuts belong to the window.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        event->ignore();
        return;
    }
    const QString text = event->text();
    // Printable keys that are neither digits nor separators beep and are dropped.
    if (text.size() == 1 && text[0].isPrint()) {
        if (text[0] >= u'0' && text[0] <= u'9')
            typeDigit(text[0]);
        else if (isSeparator(text[0]))
            typeSeparator();
        else
            core::beep();
        return;
    }
    QLineEdit::keyPressEvent(event);  // Enter, Escape and keys without text
}

void DateField::mousePressEvent(QMouseEvent* event) {
    // Other buttons do nothing here; the context menu still comes through contextMenuEvent.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    choosePart(partAt(cursorPositionAt(event->position().toPoint())));
}

// Moves and releases are swallowed, so dragging never makes a selection of its own.
void DateField::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void DateField::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

// A double click chooses the part instead of selecting a word.
void DateField::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) choosePart(partAt(cursorPositionAt(event->position().toPoint())));
}

void DateField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Come in from the keyboard, or given the focus back (after a warning about the
    // date), typing starts at the day: a whole date fills the field.
    switch (event->reason()) {
    case Qt::MouseFocusReason: break;  // the click chooses the part
    // After a popup such as the context menu, the part chosen before is selected again.
    case Qt::PopupFocusReason: choosePart(part_); break;
    default: choosePart(0); break;
    }
}

// The field's own menu: Copy is enabled only with a selection, Paste goes through paste() so the
// text is checked and typed like keys, and Select All.
void DateField::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(QStringLiteral("&Copy"), this, &QLineEdit::copy);
    copyAction->setEnabled(hasSelectedText());
    menu.addAction(QStringLiteral("&Paste"), this, [this] {
        // Focus comes first so the pasted digits land in a focused field; paste then starts from
        // the day anyway.
        setFocus(Qt::OtherFocusReason);
        paste();
    });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select All"), this, &QLineEdit::selectAll);
    menu.exec(event->globalPos());
}

}  // namespace logbook
