/*
 * Gives a non-editable combo box type-to-select. A filter object parented to the box gathers
 * printable keystrokes into a prefix and restarts the prefix after the application's keyboard
 * input interval. It then jumps to the first item that starts with the prefix, ignoring case.
 * typeToSelectByPrefix attaches at most one such filter per box, found again by its object name.
 */
#include "widgets/combo_typing.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>

namespace core {

namespace {

class PrefixTyping : public QObject {
public:
    static constexpr const char* kName = "prefixTyping";
    explicit PrefixTyping(QComboBox* box) : QObject(box), box_(box) {
        setObjectName(QLatin1String(kName));
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != box_ || event->type() != QEvent::KeyPress || box_->isEditable()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        const QString text = key->text();
        if (text.isEmpty() || !text[0].isPrint()) return false;
        // An invalid timer means nothing has been typed yet.
        if (!typed_.isValid() || typed_.elapsed() >= QApplication::keyboardInputInterval()) prefix_.clear();
        // A space of its own opens the list, as the toolkit has it.
        if (prefix_.isEmpty() && text == QLatin1String(" ")) return false;
        typed_.start();
        prefix_ += text;
        for (int i = 0; i < box_->count(); ++i) {
            if (!box_->itemText(i).startsWith(prefix_, Qt::CaseInsensitive)) continue;
            if (i != box_->currentIndex()) {
                box_->setCurrentIndex(i);
                // setCurrentIndex does not emit activated or textActivated, so they are sent here
                // as if the user had picked the item; nothing is sent when that item is already
                // current.
                emit box_->activated(i);
                emit box_->textActivated(box_->itemText(i));
            }
            break;
        }
        // The key is swallowed even when no item matches, and the unmatched prefix keeps growing
        // until the interval runs out.
        return true;
    }

private:
    QComboBox* box_;
    QString prefix_;
    QElapsedTimer typed_;
};

}  // namespace

void typeToSelectByPrefix(QComboBox* box) {
    if (!box || box->isEditable() || box->findChild<QObject*>(QLatin1String(PrefixTyping::kName), Qt::FindDirectChildrenOnly)) return;
    new PrefixTyping(box);
}

}  // namespace core
