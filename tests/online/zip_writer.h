#pragma once
// Writes ZIP archives for the update tests, entry by entry, names exactly as given
// (also the ones the program must refuse).
#include <QByteArray>
#include <QString>

#include <vector>

namespace onlinetest {

struct ZipEntry {
    enum Type { File, Folder, Link };
    QString name;
    QByteArray data;  // a file's contents, a link's target
    Type type = File;
    int perm = 0644;
};

// Writes the archive to path; throws when libarchive refuses.
void writeZip(const QString& path, const std::vector<ZipEntry>& entries);
// The archive's bytes.
QByteArray zipBytes(const std::vector<ZipEntry>& entries);

}  // namespace onlinetest
