// The update check against the test's own update server: the version comparisons,
// the updater archive fetched when missing or outdated, and the local copy of the
// update-info file cleared away.
#include "folder_snapshot.h"
#include "loopback_server.h"
#include "online_fixture.h"
#include "zip_writer.h"

#include "online/update_check.h"
#include "support/scripted_messages.h"
#include "support/temp_program_folder.h"

#include <QWidget>

using namespace online;
using namespace onlinetest;

namespace {

// Server paths of the update-info file and of the updater archive that the update check requests.
const std::string kInfoPath = "/usaca/updates/UsaUPD.txt";
const std::string kUpdaterPath = "/usaca/Loadwen.zip";

// Taken together, the cases show that both of the first two lines must start with two digits. Any
// of CRLF, LF or CR can end the first line, and the version is the two program digits joined by a
// dot. For example, "05\n00" gives 5, 0 and "0.5", while "36\n1\n" is refused because its second
// line has only one character.
TEST(UpdateInfoTest, ReadsTheFirstTwoCharactersOfTheFirstTwoLines) {
    const struct {
        const char* text;
        int program;  // -1: the file shows nothing
        int updater;
        const char* version;
    } cases[] = {
        {"36\r\n10\r\n", 36, 10, "3.6"},
        {"36 - new maps\n11 Loadwen\n", 36, 11, "3.6"},
        {"40\r11", 40, 11, "4.0"},
        {"35\n10", 35, 10, "3.5"},
        {"05\n00\nmore lines\n", 5, 0, "0.5"},
        {"3.6\n1.0\n", -1, 0, ""},
        {"36\n", -1, 0, ""},
        {"36", -1, 0, ""},
        {"", -1, 0, ""},
        {"\n10\n", -1, 0, ""},
        {"x6\n10\n", -1, 0, ""},
        {"36\n1\n", -1, 0, ""},
        {" 36\n10\n", -1, 0, ""},
        {"<html>Not found</html>", -1, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A program value of -1 in the table stands for an empty optional.
        const auto info = ParseUpdateInfo(c.text);
        if (c.program < 0) {
            EXPECT_FALSE(info.has_value());
            continue;
        }
        // ASSERT ends this iteration before an empty optional would be dereferenced below.
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->programDigits, c.program);
        EXPECT_EQ(info->updaterDigits, c.updater);
        EXPECT_EQ(info->programVersion, c.version);
    }
}

class UpdateCheckTest : public OnlineFixture {
protected:
    // Each test starts with the database and updater "1.0" in the program folder. The server
    // offers an archive holding updater "1.1" with mode 0755, so the file's contents show which
    // updater ended up installed.
    void SetUp() override {
        OnlineFixture::SetUp();
        configure([&](OnlineConfig& c) { c.updateServer = server.base(); });
        writeBytes(folder.file("county.db"), "the user's database");
        writeBytes(folder.file("Loadwen"), "updater 1.0");
        server.page(kUpdaterPath, zipBytes({{"Loadwen", "updater 1.1", ZipEntry::File, 0755}}).toStdString(),
                    "application/zip");
    }

    void info(const std::string& text) { server.page(kInfoPath, text, "text/plain"); }
    // The installed versions passed in are 35 and 10, which the digits of each update-info file
    // are compared against.
    UpdateCheckResult check() { return CheckForUpdates("35", "10", &startWindow); }
    // The server log grows across a test, so callers compare this count before and after a check.
    size_t updaterFetches() const { return server.requestsFor(kUpdaterPath).size(); }

    testsupport::TempProgramFolder folder;
    LoopbackServer server;
    testsupport::ScriptedMessages messages;
    QWidget startWindow;
};

// Only 36 and 40 exceed the installed program 35, and only 11 and 12 exceed the installed updater
// 10. "09" counts as older, and the unreadable files ("3.6", one line, empty) give neither.
TEST_F(UpdateCheckTest, ComparesTheVersionsWithTheInstalledOnes) {
    const struct {
        const char* info;
        bool newerProgram;
        bool newerUpdater;
    } cases[] = {
        {"36\r\n10\r\n", true, false},  {"35\r\n10\r\n", false, false}, {"34\r\n10\r\n", false, false},
        {"35\r\n11\r\n", false, true},  {"40\r\n12\r\n", true, true},   {"35\r\n09\r\n", false, false},
        {"3.6\r\n1.1\r\n", false, false}, {"36\r\n", false, false},     {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        // Restores updater "1.0" so that the content check below starts from a known file, even
        // after a case that installed "1.1".
        writeBytes(folder.file("Loadwen"), "updater 1.0");
        // Fetches and beeps accumulate over the loop, so each case measures only its own increase.
        const size_t fetchesBefore = updaterFetches();
        const int beepsBefore = beeps;
        messages.clear();
        info(c.info);
        // A scripted answer is supplied only when the one information message is expected.
        if (c.newerProgram) messages.answer(core::mrOk);

        const UpdateCheckResult r = check();

        EXPECT_EQ(r.updateAvailable, c.newerProgram);
        EXPECT_EQ(r.updaterInstalled, c.newerUpdater);
        EXPECT_EQ(updaterFetches() - fetchesBefore, c.newerUpdater ? 1u : 0u);
        EXPECT_EQ(readBytes(folder.file("Loadwen")), c.newerUpdater ? "updater 1.1" : "updater 1.0");
        EXPECT_EQ(beeps - beepsBefore, c.newerProgram ? 1 : 0);
        ASSERT_EQ(messages.shown().size(), c.newerProgram ? 1u : 0u);
        // Neither the local copy of the update-info file nor the downloaded archive may be left in
        // the folder after a check.
        EXPECT_FALSE(QFile::exists(folder.file("usa.txt")));
        EXPECT_FALSE(QFile::exists(folder.file("Loadwen.zip")));
    }
}

// With no update server configured, nothing is requested and a missing updater stays missing.
TEST_F(UpdateCheckTest, NoUpdateServerNoCheck) {
    info("36\r\n11\r\n");
    QFile::remove(folder.file("Loadwen"));
    configure([](OnlineConfig& c) { c.updateServer.clear(); });
    const UpdateCheckResult r = check();
    EXPECT_FALSE(r.updateAvailable);
    EXPECT_FALSE(r.updaterInstalled);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(QFile::exists(folder.file("Loadwen")));
}

TEST_F(UpdateCheckTest, TellsTheUserOnceOverTheStartWindow) {
    // Text after the two digits on the first line is ignored, and "36" is shown to the user as
    // "3.6".
    info("36 new\r\n10\r\n");
    messages.answer(core::mrOk);
    const UpdateCheckResult r = check();
    EXPECT_TRUE(r.updateAvailable);
    EXPECT_EQ(r.newVersion, "3.6");
    ASSERT_EQ(messages.shown().size(), 1u);
    const core::MessageRequest& m = messages.last();
    EXPECT_EQ(m.text, "A new version of Quarvel (3.6) is available!\rDownload it by the menu Utillty->Update version.\r"
                      "Do it before any other operation!");
    EXPECT_EQ(m.type, core::mtInformation);
    EXPECT_EQ(m.buttons, core::TMsgDlgButtons({core::mbOK}));
    EXPECT_EQ(m.defaultButton, core::mbOK);
    EXPECT_EQ(m.window, &startWindow);
    EXPECT_EQ(beeps, 1);
}

// The stale "99" copy would announce a newer program if it were read, and the stale archive must
// not remain. The request order proves that the updater is fetched before the update-info file.
TEST_F(UpdateCheckTest, InstallsAMissingUpdaterBeforeAskingForTheVersions) {
    QFile::remove(folder.file("Loadwen"));
    writeBytes(folder.file("usa.txt"), "99\n99\n");        // a stale copy is not read
    writeBytes(folder.file("LOADWEN.ZIP"), "stale archive");  // nor a stale archive
    info("35\n10\n");
    const UpdateCheckResult r = check();
    EXPECT_TRUE(r.updaterInstalled);
    EXPECT_FALSE(r.updateAvailable);
    EXPECT_EQ(readBytes(folder.file("Loadwen")), "updater 1.1");
    EXPECT_TRUE(QFileInfo(folder.file("Loadwen")).isExecutable());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, kUpdaterPath);
    EXPECT_EQ(requests[1].path, kInfoPath);
    // QMap keys are sorted by code point, so "Loadwen" comes before "county.db"; the two stale
    // files are gone.
    EXPECT_EQ(snapshot(folder.path()).keys(), QStringList({"Loadwen", "county.db"}));
}

TEST_F(UpdateCheckTest, NetworkFailuresAreSilentAndChangeNothing) {
    QFile::remove(folder.file("Loadwen"));
    // The archive answers 404, and because kInfoPath is never registered the server answers 404
    // for it as well.
    server.on(kUpdaterPath, [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    // no update-info file on the server either
    const auto before = snapshot(folder.path());
    const UpdateCheckResult r = check();
    EXPECT_FALSE(r.updateAvailable);
    EXPECT_FALSE(r.updaterInstalled);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(snapshot(folder.path()), before);
}

// The first archive would overwrite the user's database and the second would write beside the
// program folder. Both are refused with a warning, and the info "11" makes the updater count as
// newer, so the archive is fetched even though an updater is present.
TEST_F(UpdateCheckTest, AnUpdaterArchiveReachingForUserDataIsRefusedAndReported) {
    const QByteArray evil[] = {
        zipBytes({{"Loadwen", "updater 1.1"}, {"county.db", "an empty database"}}),
        zipBytes({{"Loadwen", "updater 1.1"}, {"../outside.txt", "x"}}),
    };
    for (const QByteArray& archive : evil) {
        server.page(kUpdaterPath, archive.toStdString(), "application/zip");
        info("35\n11\n");
        const auto before = snapshot(folder.path());
        messages.clear();
        messages.answer(core::mrOk);
        const UpdateCheckResult r = check();
        EXPECT_FALSE(r.updaterInstalled);
        EXPECT_EQ(snapshot(folder.path()), before);  // county.db and the old updater untouched
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_TRUE(messages.last().text.startsWith("The updater could not be installed: "));
        EXPECT_EQ(messages.last().type, core::mtWarning);
        EXPECT_EQ(messages.last().window, &startWindow);
    }
    // The parent of the program folder must not receive the "../outside.txt" entry from either
    // archive.
    EXPECT_FALSE(QFile::exists(QFileInfo(folder.path()).dir().filePath("outside.txt")));
}

}  // namespace
