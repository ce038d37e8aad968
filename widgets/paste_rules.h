#pragma once
// Text pasted or dropped into an entry field obeys the field's typing rules: the
// characters typing refuses are left out, letters are upper-cased where typing
// upper-cases them, and the text is cut to the room the typing limit leaves.
#include "widgets/field_chars.h"

#include <QObject>
#include <QString>
#include <functional>

class QLineEdit;

namespace core {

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
