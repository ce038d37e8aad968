// The backup of the program's folder stopped at each change it makes on disk, as a
// kill would stop it, then stopped again in the next backup: one whole backup is left
// at every such moment, and the next backup or the start-up ends with exactly one.
#include "folder_snapshot.h"

#include "files/folder_swap.h"
#include "online/update_download_window.h"
#include "support/qt_print.h"

#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>

using namespace online;
using namespace onlinetest;

namespace {

using Files = QMap<QString, QByteArray>;

// Thrown by the step hook: the work ends there and nothing after it runs.
struct Killed {};

// The files directly inside a folder, without its sub-folders.
Files filesIn(const QString& folder) {
    Files out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        out[f.fileName()] = readBytes(f.filePath());
    return out;
}

class BackupSwapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        writeBytes(program + "/county.db", "the new database");
        writeBytes(program + "/Calls.dat", "-----\r\nK1NEW\r\n");
        writeBytes(program + "/.settings", "new");
        writeBytes(program + "/MAPS/AL.bmp", "not copied");
        writeBytes(backup + "/county.db", "the old database");
        writeBytes(backup + "/Calls.dat", "-----\r\nK1OLD\r\n");
        writeBytes(backup + "/gone.txt", "only in the old backup");
        writeBytes(backup + "/keep/inner.txt", "a folder of the backup");
        oldFiles = filesIn(backup);
        newFiles = filesIn(program);
        ASSERT_EQ(newFiles.size(), 3);
    }
    void TearDown() override {
        core::folderSwapStepHook() = {};
        core::folderSwapFlushHook() = {};
    }

    // Runs a backup that is killed before its nth change on disk (0: never); returns the
    // name of the step it was killed at, empty when it ran to its end.
    QString backUpKilledAt(int n) {
        int count = 0;
        QString killedAt;
        core::folderSwapStepHook() = [&](const QString& step) {
            if (++count == n) {
                killedAt = step;
                throw Killed{};
            }
        };
        try {
            const BackupResult r = BackUpFolder(program, backup);
            EXPECT_TRUE(r.failed.isEmpty() && r.error.isEmpty()) << r.error.toStdString();
        } catch (const Killed&) {
        }
        core::folderSwapStepHook() = {};
        return killedAt;
    }

    bool whole(const QString& folder) const {
        const Files files = filesIn(folder);
        return QFileInfo(folder).isDir() && (files == oldFiles || files == newFiles);
    }
    // One whole backup lies where the program or the next start finds it: in place, or
    // moved aside for a moment.
    bool oneWholeBackup() const { return whole(backup) || whole(core::oldFolderOf(backup)); }
    // The program folder holds a file named as the old backup's folder "keep".
    void clashWithTheBackupsFolder() {
        writeBytes(program + "/keep", "a file of the program");
        newFiles = filesIn(program);
        clash = true;
    }
    // Exactly one backup, in place, with the old one's folder: beside a file of its name
    // in the new backup, under a name of its own.
    void expectSettled(const Files& expected) const {
        EXPECT_EQ(filesIn(backup), expected);
        const QString folder = clash && expected == newFiles ? "keep (folder)" : "keep";
        EXPECT_EQ(readBytes(backup + "/" + folder + "/inner.txt"), "a folder of the backup");
        EXPECT_EQ(QDir(dir.filePath("OLDVERSION")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList({"VERS_3.5"}));
    }

    // Puts OLDVERSION back as a snapshot of it was.
    void restore(const Files& oldVersion) {
        QDir(dir.filePath("OLDVERSION")).removeRecursively();
        QDir().mkpath(dir.filePath("OLDVERSION"));
        for (auto it = oldVersion.cbegin(); it != oldVersion.cend(); ++it) {
            const QString path = dir.filePath("OLDVERSION/" + it.key());
            if (it.value() == "<folder>") QDir().mkpath(path);
            else writeBytes(path, it.value());
        }
    }

    QTemporaryDir dir;
    QString program = dir.filePath("program");
    QString backup = dir.filePath("OLDVERSION/VERS_3.5");
    Files oldFiles;
    Files newFiles;
    bool clash = false;
};

// While it lives, the file system cannot swap two folders in one step (as where it is
// not supported); the real swap comes back when it goes, a failed assertion included.
struct NoFolderExchange {
    NoFolderExchange() {
        core::folderExchange() = [](const QString&, const QString&) {
            errno = EINVAL;
            return -1;
        };
    }
    ~NoFolderExchange() { core::folderExchange() = real; }
    std::function<int(const QString&, const QString&)> real = core::folderExchange();
};

TEST_F(BackupSwapTest, AnUninterruptedBackupReplacesTheOldOneWhole) {
    EXPECT_EQ(backUpKilledAt(0), "");
    expectSettled(newFiles);
}

// A file of the program named as a folder of the old backup: the backup completes,
// the file keeps its name (a restore puts it back under it) and the folder is kept
// beside it under a name no entry of the backup holds.
TEST_F(BackupSwapTest, AFolderOfTheOldBackupNamedAsAFileCopiedIsKeptUnderAFreeName) {
    const struct {
        QStringList files;  // put in the program folder
        QString kept;       // the name the old backup's folder "keep" then has
    } cases[] = {{{"keep"}, "keep (folder)"}, {{"keep", "keep (folder)"}, "keep (folder 2)"}};
    const Files initial = snapshot(dir.filePath("OLDVERSION"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept.toStdString());
        restore(initial);
        for (const QString& name : c.files) writeBytes(program + "/" + name, "a file of the program");
        const BackupResult r = BackUpFolder(program, backup);
        EXPECT_EQ(r.error, "");
        EXPECT_TRUE(r.failed.isEmpty());
        EXPECT_EQ(filesIn(backup), filesIn(program));
        EXPECT_EQ(readBytes(backup + "/" + c.kept + "/inner.txt"), "a folder of the backup");
        EXPECT_EQ(QDir(dir.filePath("OLDVERSION")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList({"VERS_3.5"}));
        // The next backup finds no clash: the folder keeps the name it was given.
        EXPECT_EQ(BackUpFolder(program, backup).error, "");
        EXPECT_EQ(readBytes(backup + "/" + c.kept + "/inner.txt"), "a folder of the backup");
        for (const QString& name : c.files) QFile::remove(program + "/" + name);
    }
}

// Where the file system swaps two folders in one step, and where it cannot; and with a
// file of the program named as the old backup's folder, the start-up finishing a
// backup stopped before that folder moved.
TEST_F(BackupSwapTest, KilledAtAnyStepThenStartedAgainOrBackedUpAgainLeavesOneWholeBackup) {
    const Files initial = snapshot(dir.filePath("OLDVERSION"));
    for (const auto& [swaps, withClash] : {std::pair{true, false}, {false, false}, {true, true}, {false, true}}) {
        SCOPED_TRACE(swaps ? "swapping in one step" : "without swapping");
        SCOPED_TRACE(withClash ? "a file named as the backup's folder" : "no clash");
        if (withClash && !clash) clashWithTheBackupsFolder();
        std::optional<NoFolderExchange> noExchange;
        if (!swaps) noExchange.emplace();
        QStringList steps;
        for (int first = 1;; ++first) {
            restore(initial);
            const QString at = backUpKilledAt(first);
            if (at.isEmpty()) break;
            steps << at;
            SCOPED_TRACE("killed before " + at.toStdString());
            ASSERT_TRUE(oneWholeBackup());
            const Files afterKill = snapshot(dir.filePath("OLDVERSION"));

            // The next start puts a whole backup in place: the new one once the old one
            // left its place for it, else the old one.
            core::FinishFolderSwaps(dir.filePath("OLDVERSION"));
            const bool oldStays = at.startsWith("copy ") || QStringList({"ready", "swap", "back", "move aside"}).contains(at);
            expectSettled(oldStays ? oldFiles : newFiles);

            // The next backup, itself killed at each of its steps, then the next start.
            for (int second = 1;; ++second) {
                restore(afterKill);
                const QString againAt = backUpKilledAt(second);
                if (againAt.isEmpty()) {
                    expectSettled(newFiles);
                    break;
                }
                SCOPED_TRACE("then before " + againAt.toStdString());
                ASSERT_TRUE(oneWholeBackup());
                core::FinishFolderSwaps(dir.filePath("OLDVERSION"));
                ASSERT_TRUE(whole(backup));
                expectSettled(filesIn(backup));
            }
        }
        noExchange.reset();
        // Every kind of step was among those stopped at.
        QStringList expected = {"copy county.db", "ready", "swap", "move keep", "remove old"};
        if (!swaps) expected << "back" << "move aside" << "put in place";
        for (const QString& step : expected)
            EXPECT_TRUE(steps.contains(step)) << step.toStdString() << " in " << steps.join(", ").toStdString();
    }
}

// What a power cut finds is what the disk was told before it: every copy, the new
// folder and the folder holding it are flushed before the first rename, and each rename
// is flushed before the next change.
TEST_F(BackupSwapTest, EveryCopyAndEveryRenameIsOnTheDiskBeforeTheNextChange) {
    for (const bool swaps : {true, false}) {
        SCOPED_TRACE(swaps ? "swapping in one step" : "without swapping");
        std::optional<NoFolderExchange> noExchange;
        if (!swaps) noExchange.emplace();
        QStringList events;
        core::folderSwapStepHook() = [&](const QString& step) { events << "step " + step; };
        core::folderSwapFlushHook() = [&](const QString& path) { events << "flush " + QDir(dir.path()).relativeFilePath(path); };
        const BackupResult r = BackUpFolder(program, backup);
        core::folderSwapStepHook() = {};
        core::folderSwapFlushHook() = {};
        noExchange.reset();
        EXPECT_TRUE(r.failed.isEmpty() && r.error.isEmpty()) << r.error.toStdString();
        expectSettled(newFiles);

        // Up to the first rename: the copies, the new folder, then the folder holding it.
        const qsizetype firstRename = events.indexOf("step ready");
        ASSERT_GT(firstRename, 0);
        const QStringList before = events.mid(0, firstRename);
        const qsizetype folderFlushed = before.indexOf("flush OLDVERSION/VERS_3.5.part");
        ASSERT_GE(folderFlushed, 0) << before.join(", ").toStdString();
        for (const QString& name : newFiles.keys())
            EXPECT_TRUE(before.mid(0, folderFlushed).contains("flush OLDVERSION/VERS_3.5.part/" + name)) << name.toStdString();
        EXPECT_EQ(before.last(), "flush OLDVERSION");
        // Each change is flushed before the next one: between two steps a flush of the
        // folder the change was made in.
        const QStringList after = events.mid(firstRename);
        for (qsizetype i = 0; i < after.size(); ++i) {
            // (A swap the file system refuses changes nothing.)
            if (!after[i].startsWith("step ") || (!swaps && after[i] == "step swap")) continue;
            ASSERT_LT(i + 1, after.size()) << "nothing flushed after the last change";
            EXPECT_TRUE(after[i + 1].startsWith("flush OLDVERSION")) << after.join(", ").toStdString();
        }
        const QString swapped = swaps ? "step swap" : "step put in place";
        EXPECT_TRUE(after.contains(swapped)) << after.join(", ").toStdString();
        // The next round starts from the old backup again.
        QDir(backup).removeRecursively();
        for (auto it = oldFiles.cbegin(); it != oldFiles.cend(); ++it) writeBytes(backup + "/" + it.key(), it.value());
        writeBytes(backup + "/keep/inner.txt", "a folder of the backup");
    }
}

}  // namespace
