// Unpacking the update server's archives into the program's folder: what lands where,
// what is refused, and that a refused or failed archive leaves the folder as it was.
#include "folder_snapshot.h"
#include "zip_writer.h"

#include "online/archive_unpack.h"
#include "support/qt_print.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace online;
using namespace onlinetest;

namespace {

TEST(ArchivePathsTest, EntryNamesAreKeptInsideTheFolder) {
    const struct {
        const char* name;
        const char* safe;
    } cases[] = {
        {"Loadwen", "Loadwen"},
        {"lib/plugin.so", "lib/plugin.so"},
        {"./lib//plugin.so", "lib/plugin.so"},
        {"lib/", "lib"},
        {"lib\\plugin.so", "lib/plugin.so"},
        {"/etc/passwd", ""},
        {"\\windows\\evil", ""},
        {"C:/evil", ""},
        {"c:evil", ""},
        {"../evil", ""},
        {"lib/../../evil", ""},
        {"lib\\..\\..\\evil", ""},
        {"lib/../evil", ""},
        {"..", ""},
        {".", ""},
        {"", ""},
    };
    // SafeEntryPath turns an entry name into a relative path with forward slashes, dropping ./ and
    // doubled or trailing slashes. Absolute and drive-letter names give the empty string, as does
    // any .. part, even one that stays inside, as in lib/../evil. Names that reduce to nothing are
    // empty too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SafeEntryPath(QString::fromUtf8(c.name)), QString::fromUtf8(c.safe));
    }
}

TEST(ArchivePathsTest, UserDataIsRecognisedWithoutRegardToCase) {
    // A path is user data when its first part, in any case, is county.db, its -journal or -wal
    // file, Calls.dat, QSLToFind.txt or one of the working folders, so anything under those counts
    // too. The same names deeper down, as in lib/county.db, or with extra letters, do not count.
    for (const char* p : {"county.db", "COUNTY.DB", "county.db-journal", "county.db-wal", "Calls.dat", "calls.DAT",
                          "QSLToFind.txt", "MAPS/AL.bmp", "maps", "OLDVERSION/VERS_3.5/county.db", "backup/COUNTY.db",
                          "FILETXT/x.TXT", "ADIF_IMPORT/log.adi", "mrcs/K1ABC_MRC1.bmp", "county.db/inside"}) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(IsUserData(QString::fromUtf8(p)));
    }
    for (const char* p : {"Loadwen", "lib/county.db", "countydb", "county.db.bak", "MAPSX/a", "help/Calls.dat"}) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(IsUserData(QString::fromUtf8(p)));
    }
}

class UnpackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(folder));
        // The program folder starts with user data (county.db, Calls.dat, MAPS/AL.bmp) beside two
        // files an update may replace, so each test can see which kind of file was touched.
        writeBytes(folder + "/county.db", "the user's database");
        writeBytes(folder + "/Calls.dat", "-----\nK1ABC\n");
        writeBytes(folder + "/MAPS/AL.bmp", "a map");
        writeBytes(folder + "/LOADWEN.CFG", "old settings");
        writeBytes(folder + "/readme.txt", "old readme");
    }

    QString zip(const std::vector<ZipEntry>& entries) {
        // The archive goes beside the program folder, not inside it, so snapshots of the folder
        // never include it; each call overwrites a.zip.
        const QString path = root.filePath("a.zip");
        writeZip(path, entries);
        return path;
    }

    QTemporaryDir root;
    // Declared after root, so root is already constructed when its path is taken.
    const QString folder = root.filePath("program");
};

TEST_F(UnpackTest, UnpacksFilesAndFoldersReplacingExistingOnesWithoutRegardToCase) {
    const QString archive = zip({{"Loadwen", "#!/bin/sh\n", ZipEntry::File, 0755},
                                 {"loadwen.cfg", "new settings"},
                                 {"lib/", {}, ZipEntry::Folder, 0755},
                                 {"lib/plugin.so", "plugin", ZipEntry::File, 04777},
                                 {"docs/a/b.txt", "deep"}});
    const auto before = snapshot(folder);

    const ArchiveResult r = UnpackArchive(archive, folder);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Lists files only, in archive order and spelled as in the archive; the folder entry lib/ is
    // not listed.
    EXPECT_EQ(r.files, QStringList({"Loadwen", "loadwen.cfg", "lib/plugin.so", "docs/a/b.txt"}));

    auto expected = before;
    expected["Loadwen"] = "#!/bin/sh\n";
    expected["LOADWEN.CFG"] = "new settings";  // the existing file, found without regard to case
    expected["lib"] = "<folder>";
    expected["lib/plugin.so"] = "plugin";
    expected["docs"] = "<folder>";
    expected["docs/a"] = "<folder>";
    expected["docs/a/b.txt"] = "deep";
    EXPECT_EQ(snapshot(folder), expected);  // no staging folder is left behind either

    EXPECT_TRUE(QFileInfo(folder + "/Loadwen").isExecutable());
    // Modes beyond the plain read, write and run bits are never applied.
    const QFile::Permissions plugin = QFile::permissions(folder + "/lib/plugin.so");
    // The entry asked for mode 04777, but group and other write are dropped while the owner's run
    // bit is kept.
    EXPECT_FALSE(plugin & QFile::WriteOther);
    EXPECT_FALSE(plugin & QFile::WriteGroup);
    EXPECT_TRUE(plugin & QFile::ExeOwner);
}

TEST_F(UnpackTest, RefusesTheWholeArchiveForOneEntryOutsideTheUpdatersFiles) {
    QTemporaryDir outside;
    // A link inside the program folder to an empty folder outside it, for the entry that would
    // write through it.
    ASSERT_TRUE(QFile::link(outside.path(), folder + "/elsewhere"));
    const struct {
        const char* why;
        ZipEntry bad;
    } cases[] = {
        {"climbs out", {"../evil.txt", "x"}},
        {"climbs out from a folder", {"lib/../../evil.txt", "x"}},
        {"absolute", {outside.filePath("evil.txt"), "x"}},
        {"a link", {"evil-link", outside.path().toUtf8(), ZipEntry::Link}},
        {"through a link in the folder", {"elsewhere/evil.txt", "x"}},
        {"the user's database", {"county.db", "an empty database"}},
        {"the user's database in other case", {"COUNTY.DB", "an empty database"}},
        {"the known calls", {"calls.dat", "-----\n"}},
        {"a working folder", {"MAPS/AL.bmp", "another map"}},
        {"a file over a folder", {"MAPS", "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The bad entry comes last, after two acceptable ones, so an equal snapshot shows the
        // earlier two were not left written either.
        const QString archive = zip({{"Loadwen", "new updater"}, {"readme.txt", "new readme"}, c.bad});
        const auto before = snapshot(folder);

        // A check without a target folder cannot see where a link in it leads.
        EXPECT_EQ(CheckArchive(archive).ok, c.bad.name.startsWith("elsewhere"));
        const ArchiveResult r = UnpackArchive(archive, folder);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_TRUE(r.files.isEmpty());
        EXPECT_EQ(snapshot(folder), before);
        // Nothing reached the linked folder or the folder above the program folder.
        EXPECT_TRUE(QDir(outside.path()).isEmpty());
        EXPECT_FALSE(QFile::exists(root.filePath("evil.txt")));
    }
}

TEST_F(UnpackTest, DamagedArchivesChangeNothing) {
    const QByteArray good = zipBytes({{"Loadwen", QByteArray(20000, 'u')}, {"readme.txt", "new readme"}});
    // Half of a valid archive, text that is no archive, and an empty file: each fails both the
    // check and the unpack, and the folder stays unchanged.
    const QByteArray damaged[] = {good.left(good.size() / 2), "not an archive at all", QByteArray()};
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        const QString archive = root.filePath("bad.zip");
        writeBytes(archive, bytes);
        const auto before = snapshot(folder);
        EXPECT_FALSE(CheckArchive(archive).ok);
        EXPECT_FALSE(UnpackArchive(archive, folder).ok);
        EXPECT_EQ(snapshot(folder), before);
    }
    // An archive that does not exist fails to unpack as well.
    EXPECT_FALSE(UnpackArchive(root.filePath("missing.zip"), folder).ok);
}

TEST_F(UnpackTest, AFailurePartWayPutsBackWhatWasReplaced) {
    // "tool" lands as a file before "tool/x" needs it as a folder.
    const QString archive = zip({{"readme.txt", "new readme"}, {"Loadwen", "new"}, {"tool", "a file"}, {"tool/x", "x"}});
    const auto before = snapshot(folder);
    // By the failure, readme.txt and Loadwen have been replaced and tool has been written. The
    // equal snapshot shows the old two put back and tool removed, and the error mentions tool.
    const ArchiveResult r = UnpackArchive(archive, folder);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("tool")) << r.error.toStdString();
    EXPECT_EQ(snapshot(folder), before);
}

TEST_F(UnpackTest, CheckListsTheFilesAndWritesNothing) {
    const QString archive = zip({{"Loadwen", "u"}, {"lib/", {}, ZipEntry::Folder}, {"lib/a.so", "a"}});
    const auto before = snapshot(folder);
    // The check takes no target folder: it reads the archive, lists its files without the folder
    // entry, and writes nothing in the program folder.
    const ArchiveResult r = CheckArchive(archive);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.files, QStringList({"Loadwen", "lib/a.so"}));
    EXPECT_EQ(snapshot(folder), before);
}

}  // namespace
