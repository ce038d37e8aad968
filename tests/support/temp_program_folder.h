#pragma once
// A fresh, empty program folder for one test; the program's folder points at it
// while the object lives.
#include "support/qt_print.h"
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Copies the delivered county.db into the folder and returns its path.
    QString installDeliveredDatabase() const;
    // Copies the delivered zipcodes.db into the folder, read-only as installed.
    QString installZipTable() const;

private:
    QTemporaryDir dir_;
};

}  // namespace testsupport
