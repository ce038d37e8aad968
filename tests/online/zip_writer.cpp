/*
 * Builds ZIP archives for tests with libarchive. writeZip opens the target file, then for each
 * entry sets its UTF-8 name, permissions, type and size, writes the header, and writes the data
 * for non-empty files. On the first failure it frees the archive and throws std::runtime_error.
 * zipBytes writes the archive into a temporary directory and returns the file's contents.
 */
#include "zip_writer.h"

#include <QFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

namespace onlinetest {

void writeZip(const QString& path, const std::vector<ZipEntry>& entries) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    // The path is converted with Qt's local file-name encoding, the form
    // archive_write_open_filename takes.
    const QByteArray file = QFile::encodeName(path);
    // If the file cannot be opened, the writer is freed before throwing, so nothing is left
    // allocated.
    if (archive_write_open_filename(a, file.constData()) != ARCHIVE_OK) {
        archive_write_free(a);
        throw std::runtime_error("cannot write the test archive");
    }
    for (const ZipEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        // The name QByteArray lives until the header is written, so the pointer passed to
        // libarchive stays valid.
        const QByteArray name = e.name.toUtf8();
        archive_entry_set_pathname(entry, name.constData());
        archive_entry_set_perm(entry, static_cast<mode_t>(e.perm));
        switch (e.type) {
        case ZipEntry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            // The size goes into the header written below, so it must equal the number of data
            // bytes written after it.
            archive_entry_set_size(entry, e.data.size());
            break;
        case ZipEntry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_size(entry, 0);
            break;
        case ZipEntry::Link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            // constData is null-terminated, so the link target is the data's whole contents.
            archive_entry_set_symlink(entry, e.data.constData());
            archive_entry_set_size(entry, 0);
            break;
        }
        // The conditions short-circuit: a failed header skips the data, and folders, links and
        // empty files make no write call. The data write counts only if it reports every byte
        // written.
        const bool ok = archive_write_header(a, entry) == ARCHIVE_OK &&
                        (e.type != ZipEntry::File || e.data.isEmpty() ||
                         archive_write_data(a, e.data.constData(), e.data.size()) == e.data.size());
        // The entry is freed before the error check, so both the success and the failure paths
        // release it.
        archive_entry_free(entry);
        if (!ok) {
            archive_write_free(a);
            throw std::runtime_error("cannot write the test archive entry " + e.name.toStdString());
        }
    }
    // Closing writes the archive's closing records. The file is complete only after this call.
    archive_write_close(a);
    archive_write_free(a);
}

QByteArray zipBytes(const std::vector<ZipEntry>& entries) {
    // The directory and t.zip are removed when the function returns, after readAll has copied the
    // bytes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.zip"));
    writeZip(path, entries);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the test archive");
    return f.readAll();
}

}  // namespace onlinetest
