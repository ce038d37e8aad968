/*
 * Creates a temporary folder and points the program folder at it until destruction, when the
 * setting goes back to an empty text. The install helpers copy the delivered files into it.
 */
#include "support/temp_program_folder.h"

#include "files/program_folder.h"

#include <QFile>
#include <stdexcept>

namespace testsupport {

TempProgramFolder::TempProgramFolder() {
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    core::setProgramFolder(dir_.path());
}

TempProgramFolder::~TempProgramFolder() { core::setProgramFolder(QString()); }

QString TempProgramFolder::installDeliveredDatabase() const {
    const QString target = file(QStringLiteral("county.db"));
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(VR_DELIVERED_DB), target)) throw std::runtime_error("cannot copy the delivered database");
    // The owner is given read and write access whatever the source allowed, so the program can
    // change the database.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QString TempProgramFolder::installZipTable() const {
    const QString target = file(QStringLiteral("zipcodes.db"));
    QFile::remove(target);
    if (!QFile::copy(QStringLiteral(VR_DELIVERED_ZIP_TABLE), target)) throw std::runtime_error("cannot copy the ZIP code table");
    // The ZIP table is left readable by the owner only, as it is installed.
    QFile::setPermissions(target, QFile::ReadOwner);
    return target;
}

}  // namespace testsupport
