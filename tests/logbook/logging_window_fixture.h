#pragma once
// A logging window on a fixture database, shown and active, for the window's tests:
// its widgets are found by their names.
#include "countydb/data_module.h"
#include "desktop/platform.h"
#include "countydb/startup.h"
#include "logbook/logging_window.h"
#include "support/fixture_db.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <initializer_list>
#include <gtest/gtest.h>
#include <memory>

namespace logbooktest {

class LoggingWindowFixture : public ::testing::Test {
protected:
    // Fills a fresh database, then starts the program's data module and shows the window.
    void open(const std::function<void(testsupport::FixtureDb&)>& fill) {
        {
            testsupport::FixtureDb f(folder.file("county.db"));
            fill(f);
        }
        core::setBeepHandler([this] { ++beeps; });
        dm = std::make_unique<core::TDm>();
        core::runStartupWork(*dm);
        form = std::make_unique<logbook::TForm3>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override {
        form.reset();
        core::setBeepHandler({});
    }
    template <class T>
    T* child(const char* name) {
        T* w = form->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
    // Pastes text over the whole of a field with the paste key, as a user does.
    void paste(const char* field, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QLineEdit* e = edit(field);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    }
    struct Pasted {
        const char* field;
        const char* text;
        const char* kept;  // what the field keeps of it
    };
    void pasteEach(std::initializer_list<Pasted> fields) {
        for (const Pasted& f : fields) {
            paste(f.field, QString::fromLatin1(f.text));
            EXPECT_EQ(edit(f.field)->text(), QString::fromLatin1(f.kept)) << f.field;
        }
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<core::TDm> dm;
    std::unique_ptr<logbook::TForm3> form;
    int beeps = 0;
};

}  // namespace logbooktest
