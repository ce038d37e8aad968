/*
 * Reads ZIP archives with libarchive and either only checks them or unpacks them into a folder in
 * two phases. readArchive walks every entry. It refuses links, special files, unsafe names and
 * user data, stops once more than 1 GiB has been unpacked, and streams each file's data to
 * wherever its callback says. CheckArchive passes a callback that only collects names.
 * UnpackArchive's callback finds each target and stages the file in a temporary folder inside the
 * target. Commit then renames the files into place and keeps a backup of each replaced file, so
 * that undo can restore them and remove the folders it created.
 */
#include "online/archive_unpack.h"

#include "countydb/calls_file.h"
#include "countydb/data_module.h"
#include "files/program_folder.h"
#include "countydb/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <functional>
#include <memory>
#include <vector>

namespace online {

namespace {

// An archive that unpacks to more than this is refused.
constexpr qint64 kMaxUnpackedBytes = qint64(1) << 30;

// Lets the unique_ptr free the reader on every return of readArchive, the early error returns
// included.
struct ReadDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};

enum class Kind { File, Folder };

struct Entry {
    QString name;  // as the archive writes it
    QString path;  // SafeEntryPath(name)
    Kind kind = Kind::File;
    // The default of owner read/write and read for the others applies only until readArchive sets
    // the entry's own masked mode.
    int perm = 0644;
};

QString archiveError(archive* a) {
    const char* text = archive_error_string(a);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

// Reads every entry of the archive and checks it. For each entry, onEntry says where
// its data goes (a file path; empty drops the data) or returns an error. Returns an
// error text, empty when the whole archive was read.
QString readArchive(const QString& archivePath, const std::function<QString(const Entry&, QString& writeTo)>& onEntry) {
    std::unique_ptr<archive, ReadDeleter> a(archive_read_new());
    if (!a) return QStringLiteral("out of memory");
    // Only the ZIP format is enabled, so an archive in any other format fails when it is opened or
    // at its first header.
    archive_read_support_format_zip(a.get());
    const QByteArray name = QFile::encodeName(archivePath);
    if (archive_read_open_filename(a.get(), name.constData(), 64 * 1024) != ARCHIVE_OK)
        return QStringLiteral("cannot open %1: %2").arg(QFileInfo(archivePath).fileName(), archiveError(a.get()));

    qint64 unpacked = 0;
    for (;;) {
        archive_entry* e = nullptr;
        const int rc = archive_read_next_header(a.get(), &e);
        if (rc == ARCHIVE_EOF) break;
        // ARCHIVE_WARN is let through, because the header was still read. Only the lower codes,
        // such as ARCHIVE_FAILED and ARCHIVE_FATAL, end the read.
        if (rc < ARCHIVE_WARN) return QStringLiteral("damaged archive: %1").arg(archiveError(a.get()));

        // The UTF-8 name is preferred. An entry with neither name keeps an empty name, which
        // SafeEntryPath turns into an empty path, so the entry is refused.
        Entry entry;
        if (const char* utf8 = archive_entry_pathname_utf8(e))
            entry.name = QString::fromUtf8(utf8);
        else if (const char* raw = archive_entry_pathname(e))
            entry.name = QString::fromLocal8Bit(raw);
        const mode_t type = archive_entry_filetype(e);
        // Hard links, and every type other than a regular file or a directory (symbolic links and
        // devices, for example), are refused before any of the entry's data is read.
        if (archive_entry_hardlink(e) || (type != AE_IFREG && type != AE_IFDIR))
            return QStringLiteral("the entry \"%1\" is not a plain file or folder").arg(entry.name);
        entry.kind = type == AE_IFDIR ? Kind::Folder : Kind::File;
        entry.path = SafeEntryPath(entry.name);
        if (entry.path.isEmpty())
            return QStringLiteral("the entry \"%1\" points outside the program's folder").arg(entry.name);
        if (IsUserData(entry.path))
            return QStringLiteral("the entry \"%1\" would replace the user's data").arg(entry.name);
        // Drops the setuid, setgid and sticky bits and the group and other write bits, then always
        // adds owner read and write. For example, 0777 gives 0755 and 0444 gives 0644.
        const int perm = static_cast<int>(archive_entry_perm(e)) & 0755;
        entry.perm = perm | 0600;

        QString writeTo;
        if (QString error = onEntry(entry, writeTo); !error.isEmpty()) return error;
        // Folders carry no data, so the loop goes straight on to the next header.
        if (entry.kind == Kind::Folder) continue;

        // When writeTo is empty the file is not opened, but the loop below still reads and counts
        // the data and then drops it. This is how CheckArchive reads every entry's data without
        // writing anything.
        QFile out(writeTo);
        if (!writeTo.isEmpty() && !out.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write %1: %2").arg(writeTo, out.errorString());
        char buffer[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0) return QStringLiteral("cannot read \"%1\": %2").arg(entry.name, archiveError(a.get()));
            // The limit applies to the running total over all entries and is checked after each
            // block. An archive of many small entries is therefore refused as soon as its sum
            // passes the limit.
            unpacked += n;
            if (unpacked > kMaxUnpackedBytes) return QStringLiteral("the archive is too large");
            if (out.isOpen() && out.write(buffer, n) != n)
                return QStringLiteral("cannot write %1: %2").arg(writeTo, out.errorString());
        }
        if (out.isOpen() && !out.flush()) return QStringLiteral("cannot write %1: %2").arg(writeTo, out.errorString());
    }
    return {};
}

// Maps a Unix mode to Qt flags, setting the Owner and User variants together. Group write and
// other write have no mapping here, because readArchive has already masked them out of every
// entry's mode.
QFileDevice::Permissions permissionsOf(int mode) {
    QFileDevice::Permissions p;
    if (mode & 0400) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0100) p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & 0040) p |= QFileDevice::ReadGroup;
    if (mode & 0010) p |= QFileDevice::ExeGroup;
    if (mode & 0004) p |= QFileDevice::ReadOther;
    if (mode & 0001) p |= QFileDevice::ExeOther;
    return p;
}

// A link to a folder does not count as a real folder, so no path is ever followed through a link.
bool isRealFolder(const QFileInfo& info) { return info.isDir() && !info.isSymLink(); }

// exists() follows links and is false for a dangling one. isSymLink also catches that case, so a
// broken link still counts as something in the way.
bool present(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Where a relative path lands in folder: each existing part found without regard to
// case. Fails when a part on the way is not a real folder (a file, or a link that
// could lead out of the folder).
bool targetOf(const QString& folder, const QString& relative, QString& target, QString& error) {
    // Each part is resolved from the previous result. Only the parts before the last must be real
    // folders when they exist; the caller checks the last part. For example, "docs/readme.txt"
    // where a file "DOCS" exists fails with "docs" is not a folder.
    const QStringList parts = relative.split(QLatin1Char('/'));
    QString current = folder;
    for (int i = 0; i < parts.size(); ++i) {
        current = core::resolvePath(current, parts[i]);
        if (i + 1 < parts.size() && present(current) && !isRealFolder(QFileInfo(current))) {
            error = QStringLiteral("\"%1\" in the program's folder is not a folder").arg(parts.mid(0, i + 1).join('/'));
            return false;
        }
    }
    target = current;
    return true;
}

struct Staged {
    Entry entry;
    QString stagedFile;
    QString target;
};

// Puts the staged entries in place and undoes everything when one fails.
class Commit {
public:
    explicit Commit(const QString& folder) : folder_(folder) {}

    // Entries are placed in archive order. For a file, the missing parent folders are made, any
    // old file is renamed to its backup, and the staged file is renamed in. If that last rename
    // fails, the backup is put back at once, because this entry is not yet in replaced_ and undo
    // would not see it.
    bool place(const std::vector<Staged>& staged, QString& error) {
        for (const Staged& s : staged) {
            if (s.entry.kind == Kind::Folder) {
                if (!makeFolders(s.target, error)) return false;
                continue;
            }
            if (!makeFolders(QFileInfo(s.target).path(), error)) return false;
            // The backup sits beside the staged file inside the staging folder. It is therefore on
            // the same file system, and it disappears with the temporary folder after a successful
            // commit.
            Replaced r{s.target, s.stagedFile + QStringLiteral(".old"), present(s.target)};
            if (r.hadOld && !QFile::rename(r.target, r.backup)) {
                error = QStringLiteral("cannot replace %1").arg(QDir(folder_).relativeFilePath(s.target));
                return false;
            }
            if (!QFile::rename(s.stagedFile, s.target)) {
                if (r.hadOld) QFile::rename(r.backup, r.target);
                error = QStringLiteral("cannot write %1").arg(QDir(folder_).relativeFilePath(s.target));
                return false;
            }
            // An entry is recorded only after both renames have succeeded, so undo touches only
            // completed replacements.
            replaced_.push_back(r);
        }
        return true;
    }

    // Works in reverse order: it removes each new file and then renames its backup back. Folders
    // are removed newest first, so children go before their parents; rmdir removes only empty
    // folders.
    void undo() {
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it) {
            QFile::remove(it->target);
            if (it->hadOld) QFile::rename(it->backup, it->target);
        }
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) QDir().rmdir(*it);
        replaced_.clear();
        created_.clear();
    }

private:
    struct Replaced {
        QString target;
        QString backup;
        bool hadOld;
    };

    bool makeFolders(const QString& path, QString& error) {
        // "." means the path is folder_ itself, which always exists.
        const QString relative = QDir(folder_).relativeFilePath(path);
        if (relative == QLatin1String(".")) return true;
        QString current = folder_;
        for (const QString& part : relative.split(QLatin1Char('/'))) {
            current += QLatin1Char('/') + part;
            const QFileInfo info(current);
            if (isRealFolder(info)) continue;
            // A part that exists but is not a real folder, such as a file or a link, stops the
            // creation. Each folder this call does make is recorded for undo.
            if (present(current) || !QDir().mkdir(current)) {
                error = QStringLiteral("cannot create the folder %1").arg(QDir(folder_).relativeFilePath(current));
                return false;
            }
            created_.push_back(current);
        }
        return true;
    }

    QString folder_;
    std::vector<Replaced> replaced_;
    QStringList created_;
};

}  // namespace

bool IsUserData(const QString& relativePath) {
    // Only the first path part is compared, so anything under a working folder, however deep,
    // counts as user data. The -journal, -wal and -shm names are SQLite's side files of the
    // database.
    const QString first = relativePath.section(QLatin1Char('/'), 0, 0);
    const QString db = core::TDm::kDatabaseFile;
    const QStringList files = {db,
                               db + QStringLiteral("-journal"),
                               db + QStringLiteral("-wal"),
                               db + QStringLiteral("-shm"),
                               core::kCallsFileName,
                               QStringLiteral("QSLToFind.txt")};
    for (const QString& name : files + core::workingFolders())
        if (first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// For example, "./a//b/" gives "a/b", while "../x" and "a/../b" both give an empty path. Any ".."
// is refused, even one that would stay inside the folder.
QString SafeEntryPath(const QString& entryName) {
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/'))) return {};
    // Refuses any name whose second character is a colon, such as "C:x" or "C:/x".
    if (name.size() >= 2 && name[1] == QLatin1Char(':')) return {};
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) return {};
        parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

ArchiveResult CheckArchive(const QString& archivePath) {
    ArchiveResult r;
    // The callback never sets writeTo, so every entry's data is read and dropped.
    r.error = readArchive(archivePath, [&](const Entry& e, QString&) {
        if (e.kind == Kind::File) r.files << e.path;
        return QString();
    });
    r.ok = r.error.isEmpty();
    // The list is cleared on failure, so an error never comes with a partial list of files.
    if (!r.ok) r.files.clear();
    return r;
}

ArchiveResult UnpackArchive(const QString& archivePath, const QString& targetFolder) {
    ArchiveResult r;
    const QString folder = QDir::cleanPath(targetFolder);
    // Staging inside the target folder keeps every later rename on one file system. QTemporaryDir
    // deletes the folder, and whatever is left in it, when the function returns.
    QTemporaryDir staging(QDir(folder).filePath(QStringLiteral(".unpack-XXXXXX")));
    if (!staging.isValid()) {
        r.error = QStringLiteral("cannot unpack into %1: %2").arg(folder, staging.errorString());
        return r;
    }
    std::vector<Staged> staged;
    r.error = readArchive(archivePath, [&](const Entry& e, QString& writeTo) {
        Staged s{e, {}, {}};
        QString error;
        if (!targetOf(folder, e.path, s.target, error)) return error;
        const QFileInfo existing(s.target);
        if (e.kind == Kind::File && isRealFolder(existing))
            return QStringLiteral("\"%1\" is a folder in the program's folder").arg(e.path);
        if (e.kind == Kind::Folder && present(s.target) && !isRealFolder(existing))
            return QStringLiteral("\"%1\" in the program's folder is not a folder").arg(e.path);
        if (e.kind == Kind::File) {
            // Staged files are named by their index (0, 1, 2, ...), so they never clash, whatever
            // the entries are called.
            s.stagedFile = staging.filePath(QString::number(staged.size()));
            writeTo = s.stagedFile;
        }
        staged.push_back(s);
        return QString();
    });
    // A read or check failure returns before anything touches the target folder; only the staging
    // folder is removed.
    if (!r.error.isEmpty()) return r;

    for (const Staged& s : staged) {
        // Permissions are set on the staged copies before any replacement, so a failure here still
        // leaves the target folder untouched.
        if (s.entry.kind == Kind::File && !QFile::setPermissions(s.stagedFile, permissionsOf(s.entry.perm))) {
            r.error = QStringLiteral("cannot set the permissions of %1").arg(s.entry.path);
            return r;
        }
    }
    Commit commit(folder);
    if (!commit.place(staged, r.error)) {
        commit.undo();
        return r;
    }
    // Only files are listed; folder entries are created but left out of the list.
    for (const Staged& s : staged)
        if (s.entry.kind == Kind::File) r.files << s.entry.path;
    r.ok = true;
    return r;
}

}  // namespace online
