#pragma once
// The data module: owns the database connection and the shared data sets that every
// window reads and writes (station row, counties, states, countries, award levels,
// the log, and the two shared queries Qcty and Qlog).
#include "core/command.h"
#include "core/dataset.h"
#include "core/message_dialog.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace core {

// What the data module shows in the logging window's modify panel while it is open.
class ModifyPanelLink {
public:
    virtual ~ModifyPanelLink() = default;
    // The operator name of the current county's QSO (edit Ediname1).
    virtual void showOperatorName(const QString& name) = 0;
    // The caption of the confirm button Speedconf.
    virtual void setConfirmCaption(const QString& caption) = 0;
};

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

    DataSet info{kCounty};
    DataSet cty{kCounty};
    DataSet was{kCounty};
    DataSet dxc{kCounty};
    DataSet award{kCounty};
    DataSet log{kCounty};
    DataSet Qcty{kQConn};
    DataSet Qlog{kLogConn};
    Command Comm1{kCounty};

    // True while the logging window's modify panel is open.
    bool LogLinkActive = false;
    // The logging window registers its modify panel here.
    void setModifyPanelLink(ModifyPanelLink* link) { modifyLink_ = link; }

    QString BandaToMhz(const QString& band) const;
    QString MhzToBanda(const QString& mhz) const;
    // The centred message dialog (without processing pending events afterwards).
    int MessageDlgCentered(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons,
                           TMsgDlgBtn defaultButton, int helpContext, QWidget* window);
    void center(QWidget* window, QWidget* over);
    // After every move of Qcty: while the modify panel is open, show the operator of the
    // county's call and the confirm button's caption.
    void QctyAfterScroll();
    // Compacts the live database in place and writes a compacted copy to BACKUP/COUNTY.db
    // (through a temporary file and a rename). The data sets are open again afterwards,
    // on their first rows with their filters kept, whether or not it succeeded.
    // Throws DbError on failure.
    void backup();

private:
    ModifyPanelLink* modifyLink_ = nullptr;
};

// The program's one data module, set while it exists.
extern TDm* Dm;

}  // namespace core
