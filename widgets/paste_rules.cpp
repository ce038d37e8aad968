/*
 * Makes paste, selection paste and drops in a QLineEdit go through the field's FieldRules instead
 * of the edit's own handling. The event filter catches each way text comes in and routes it to
 * insert, which works out the room the length limit leaves and lets takenText decide what
 * survives. The context menu is rebuilt so that its Paste action also ends in insert. The
 * PasteRules object is parented to the edit, so it lives as long as the edit does.
 */
#include "widgets/paste_rules.h"

#include "desktop/platform.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace core {

// The edit becomes the parent, so this filter is deleted with the edit and needs no other owner.
PasteRules::PasteRules(QLineEdit* edit, FieldRules rules) : QObject(edit), edit_(edit), rules_(std::move(rules)) {
    edit->installEventFilter(this);
}

int PasteRules::insert(const QString& text) {
    // The selection is about to be replaced, so it does not count against the limit: with
    // maxLength 10, 8 characters and 3 selected, room is 10 - (8 - 3) = 5; with no positive limit
    // room is -1.
    const int room = rules_.maxLength > 0
                         ? std::max(0, rules_.maxLength - int(edit_->text().size() - edit_->selectedText().size()))
                         : -1;
    bool refused = false;
    const QString taken = takenText(text, rules_, room, &refused);
    if (refused) beep();
    // An empty result still replaces a selection; with nothing taken and nothing selected the edit
    // is left untouched.
    if (!taken.isEmpty() || edit_->hasSelectedText()) edit_->insert(taken);
    return int(taken.size());
}

void PasteRules::showContextMenu(const QPoint& globalPos) {
    QMenu* menu = edit_->createStandardContextMenu();
    if (!menu) return;
    // The menu's Paste gives way to one that pastes by the rules.
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction* a : menu->actions()) {
        // Matches the action by its object name or by the translated caption prefix, since the
        // caption can carry a shortcut after it.
        if (a->objectName() != QLatin1String("edit-paste") && !a->text().startsWith(pasteText)) continue;
        // The replacement keeps the icon, caption, object name and enabled state, and takes the
        // original's place in the menu.
        auto* paste = new QAction(a->icon(), a->text(), menu);
        paste->setObjectName(QStringLiteral("edit-paste"));
        paste->setEnabled(a->isEnabled());
        connect(paste, &QAction::triggered, this, [this] { insert(QGuiApplication::clipboard()->text()); });
        menu->insertAction(a, paste);
        menu->removeAction(a);
    }
    // popup does not block, so the menu frees itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

bool PasteRules::eventFilter(QObject*, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ContextMenu && type != QEvent::MouseButtonRelease && type != QEvent::Drop)
        return false;
    // A read-only edit gets its ordinary handling, since nothing may be inserted.
    if (edit_->isReadOnly()) return false;
    switch (type) {
    case QEvent::KeyPress:
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) return false;
        insert(QGuiApplication::clipboard()->text());
        return true;
    case QEvent::ContextMenu:
        showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::MouseButtonRelease: {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        // Only the middle button, and only where a selection clipboard exists; other releases go
        // on to the edit.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton || !clipboard->supportsSelection()) return false;
        // Deselecting first makes the selection text go in at the cursor rather than replace what
        // is selected.
        edit_->deselect();
        insert(clipboard->text(QClipboard::Selection));
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasText()) return false;
        // Dropped at the point under the pointer, and shown selected.
        const int at = edit_->cursorPositionAt(drop->position().toPoint());
        edit_->setCursorPosition(at);
        // Returning true keeps QLineEdit's own drop handling from inserting the raw text a second
        // time.
        drop->acceptProposedAction();
        const int length = insert(drop->mimeData()->text());
        // The inserted text ends up selected: dropped at 4 with 3 characters taken, positions 4 to
        // 7 are selected.
        edit_->setSelection(at, length);
        return true;
    }
    default: return false;
    }
}

}  // namespace core
