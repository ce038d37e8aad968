// The standard editing keys work in every text field of every window: Ctrl+A selects
// the whole text, whatever the field's own key filter.
#include "fit/window_table.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(EditingKeys, SelectAllWorksInEveryTextField) {
    fit::Program program;
    int fields = 0;
    for (const fit::WindowState& state : fit::windowStates()) {
        const fit::Shown shown = program.show(state);
        if (!shown.window) continue;
        for (QLineEdit* edit : shown.window->findChildren<QLineEdit*>()) {
            if (!edit->isVisible() || !edit->isEnabled() || edit->isReadOnly()) continue;
            SCOPED_TRACE((state.name + ' ' + edit->objectName() + " in " + edit->parentWidget()->objectName()).toStdString());
            if (edit->text().isEmpty()) {
                const QSignalBlocker quiet(edit);  // no lookups started by the text
                edit->setText(edit->inputMask().isEmpty() ? QStringLiteral("12") : QStringLiteral("12.34"));
            }
            edit->setFocus();
            edit->deselect();
            edit->end(false);
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            EXPECT_EQ(edit->selectionStart(), 0);
            EXPECT_EQ(edit->selectionLength(), edit->displayText().size()) << edit->displayText().toStdString();
            ++fields;
        }
    }
    EXPECT_GT(fields, 20) << "the windows' text fields were reached";
}

}  // namespace
