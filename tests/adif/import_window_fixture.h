#pragma once
// The import window on a fixture database, with the logging window stood in for by a
// plain window and counters, scripted message boxes and a file dialog that returns a
// chosen path.
#include "import_fixture.h"

#include "adif/import_window.h"
#include "support/scripted_messages.h"

#include <QAbstractButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace adiftest {

class ImportWindowTest : public ::testing::Test {
protected:
    // Opens the database (rows added to f.db() before this count) and shows the window.
    void openWindow() {
        f.open();
        window = std::make_unique<adif::TForm17>(adif::LoggingWindowAccess{
            .window = &loggingWindow,
            .lotwValid = [this] { return lotwValid; },
            .updateScore =
                [this] {
                    ++scoreUpdates;
                    events << QStringLiteral("score");
                },
            .hideScorePanel =
                [this] {
                    ++scorePanelHides;
                    events << QStringLiteral("hide scores");
                },
            .updateCommandsAfterImport = [this] { events << QStringLiteral("commands"); },
        });
        window->chooseAdifFile = [this](QWidget*, const QString& folder) {
            dialogFolder = folder;
            return chosenFile;
        };
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    template <typename T = QWidget>
    T* child(const char* name) const {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* name) { child<QAbstractButton>(name)->click(); }
    bool checked(const char* name) const { return child<QAbstractButton>(name)->isChecked(); }
    bool enabled(const char* name) const { return child(name)->isEnabled(); }
    // The one of the four panels in front.
    QWidget* frontPanel() const;

    // Picks the file in the first step and says it needs no filtering.
    void takeFile(const QString& adifText, const QString& fileName = QStringLiteral("log.adi")) {
        chosenFile = f.writeAdif(adifText, fileName);
        click("Button1");
        click("FilterYet");
    }

    ImportFixture f;
    testsupport::ScriptedMessages messages;
    QWidget loggingWindow;
    std::unique_ptr<adif::TForm17> window;
    bool lotwValid = false;
    int scoreUpdates = 0;
    int scorePanelHides = 0;
    QStringList events;
    QString chosenFile;
    QString dialogFolder;
};

inline QWidget* ImportWindowTest::frontPanel() const { return child<QStackedWidget>("Panels")->currentWidget(); }

// The texts of the boxes shown, in order.
inline QStringList texts(const testsupport::ScriptedMessages& messages) {
    QStringList out;
    for (const core::MessageRequest& r : messages.shown()) out << r.text;
    return out;
}

inline const char* kHeader = "Exported for a test\n<PROGRAMID:4>TEST\n<EOH>\n";

}  // namespace adiftest
