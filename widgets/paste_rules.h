#pragma once
// Text pasted or dropped into an entry field obeys the field's typing rules: the
// characters typing refuses are left out, letters are upper-cased where typing
// upper-cases them, and the text is cut to the room the typing limit leaves.
#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;

namespace core {

struct FieldRules {
    std::function<bool(QChar)> accepts;  // the characters typing takes; none: every printable one
    bool upperCase = false;
    int maxLength = 0;  // the typing limit; 0 for none
};

// What a field takes of a pasted text when room characters are left (negative: no
// limit); *refused tells whether characters were left out.
QString takenText(const QString& text, const FieldRules& rules, int room, bool* refused = nullptr);

// Installs itself on the edit: the paste key, Paste of the context menu, the middle
// button's paste of the selection and a drop all insert the text as the rules take it,
// with a beep when characters were left out. Text the program sets is not touched.
class PasteRules : public QObject {
public:
    PasteRules(QLineEdit* edit, FieldRules rules);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Inserts text as the rules take it in place of the selection; returns its length.
    int insert(const QString& text);
    void showContextMenu(const QPoint& globalPos);

    QLineEdit* edit_;
    FieldRules rules_;
};

}  // namespace core
