#pragma once
// The data module: owns the database connection and the shared data sets that every
// window reads and writes (station row, counties, states, countries, award levels,
// the log, and the two shared queries Qcty and Qlog).
// GUI thread only, like its data sets. connectDatabase, openDataSets and backup run SQL and
// throw DbError; closing throws nothing. The data sets are members and live as long as the
// data module; the connection they read lives from connectDatabase to disconnectDatabase.
#include "datasets/command.h"
#include "datasets/static_table.h"
#include "datasets/windowed_view.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace core {

class TDm : public QObject {
    Q_OBJECT
public:
    // The three connection names of the program; they share one SQLite connection.
    static const QString kCounty;
    static const QString kQConn;
    static const QString kLogConn;
    // The database file's name in the program's folder.
    static const QString kDatabaseFile;

    explicit TDm(QObject* parent = nullptr);
    ~TDm() override;

    // Opens the program folder's county.db (found without regard to case).
    // Throws DbError naming the file when it is missing or cannot be opened.
    void connectDatabase();
    void disconnectDatabase();
    bool connected() const;
    QSqlDatabase database() const;
    // Opens info, cty, was, dxc, award, Qcty, Qlog and log, in this order.
    void openDataSets();
    void closeDataSets();

    // The small tables, held whole; the log's views, read a block at a time.
    StaticTable info{kCounty};
    StaticTable cty{kCounty};
    StaticTable was{kCounty};
    StaticTable dxc{kCounty};
    StaticTable award{kCounty};
    WindowedView log{kCounty};
    StaticTable Qcty{kQConn};
    WindowedView Qlog{kLogConn};
    Command Comm1{kCounty};

    // True while the logging window's modify panel is open.
    bool LogLinkActive = false;

    QString BandaToMhz(const QString& band) const;
    QString MhzToBanda(const QString& mhz) const;
    // The backup folder (BACKUP, found without regard to case) and the name of the copy
    // in it: the live database file's own name, county.db.
    static QString backupFolder();
    static QString backupFileName();
    // Compacts the live database in place and writes a compacted copy to BACKUP/county.db
    // (through a temporary file and a rename), replacing an earlier copy whatever the
    // case of its name. The data sets are open again afterwards,
    // on their first rows with their filters kept, whether or not it succeeded.
    // Throws DbError on failure.
    void backup();
};

// The program's one data module, set while it exists.
extern TDm* Dm;

}  // namespace core
