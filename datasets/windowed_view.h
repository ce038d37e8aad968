#pragma once
// A windowed view: the read-only data set over the log, a table that grows without
// bound. It never holds the whole table: it keeps the current row and a few blocks of
// rows (WindowRows, RowBlocks), answers counts, Locate and navigation with SQL, and holds
// its current row by rowid. It follows every write to its table, wherever it comes from
// (ChangeFollower), and answers as a static table over the same query read again would.
// Nothing is written through it but a delete of its current row, by rowid.
//
// Its query must be "select * from <table> [where <condition>] [order by <field> [asc],
// ...]" (or a whole table): open() refuses any other with DbError naming the query
// (QueryShape says why), rather than read it whole.
//
// Within one turn of the event loop the model answers from one state: what rowCount()
// and data() say changes only when the views are told (rows inserted or removed, data
// changed, reset). A write seen while a grid asks for a row whose block is not held is
// not read then: the row shows empty, and the rows are read again at the next turn,
// which tells the views.
//
// Thread: the GUI thread only. SQL: as DataSet says, every navigation call follows the
// writes first (a count or a few rows read); data() may read one block into the cache
// (after looking, once per turn, whether another connection committed); fetchMore and
// fetchAll read and count. rowCount, canFetchMore, rowsHeld and rowsInMemory run none.
// Throws: DbError as DataSet says; edit, append and setValue always throw (read only).
// The model methods never throw and never emit a signal from a const method: the rows a
// model answer read are announced (rowsRead) from the event loop.
// Lifetime: every answer is a value, as DataSet says.
#include "connection/change_follower.h"
#include "datasets/dataset.h"
#include "datasets/known_rows.h"
#include "datasets/window_rows.h"

#include <utility>
#include <vector>

namespace core {

class WindowedView : public DataSet {
    Q_OBJECT
public:
    explicit WindowedView(const QString& connectionName, QObject* parent = nullptr);
    ~WindowedView() override;

    bool windowed() const override { return true; }
    // Rows per block and the blocks held at most (the defaults suit the log); takes
    // effect at the next open.
    void setWindowSize(int blockRows, int maxBlocks);
    int rowsInMemory() const override;
    std::vector<int> rowsHeld() const override;

    // Read only: edit, append and setValue throw DbError; post and cancel do nothing.
    void edit() override;
    void append() override;
    void setValue(const QString& field, const QVariant& value) override;
    void post() override;
    void cancel() override {}

    // QAbstractTableModel. The grids are told of the rows known and handed more as they
    // scroll (fetchMore), or of every row once counted.
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void fetchAll() noexcept override;

    // The SQL that finds a row's place, for a test to ask SQLite how it runs it.
    QString positionSql(qint64 rowid, QVariantList* binds);

protected:
    void readQuery() override;
    void clearRows() override;
    void rebuildView() override;
    void catchUp() override { follow(); }
    bool hasRow(int index) override { return view_.rows.rowAt(index) != nullptr; }
    int countRows() override;
    bool noRows() override { return view_.rows.isEmpty(); }
    void standOn(int index) override;
    bool standOnFirstMatch(const std::vector<int>& fields, const QVariantList& values, bool partial, bool caseless) override;
    void standOnAgain(qint64 rowid) override;
    const DataRow* currentRow() const override { return cur_ >= 0 ? &view_.current : nullptr; }
    QString writableTable() const override { return view_.rows.table(); }
    void removed() override;

private:
    // What the view holds of its open query. open and requery read a new one whole and
    // take it in place of the old only when all of it was read.
    struct View {
        // A cache of the rows read: a model answer may fill it.
        mutable WindowRows rows;
        KnownRows known;
        DataRow current;  // the current row (its index is cur_)
        // The table changed since the rows were read; a model answer may find it out.
        mutable bool stale = false;
    };
    // The filter as SQL and the sort, set on the rows. Throws DbError (an unknown field).
    void filterAndSort(WindowRows& rows, const QStringList& fields) const;
    // Following the table's writes. follow() reads again where the table changed since
    // the view last answered (throws DbError, keeping what it held); tellViews() tells the
    // grids of the rows now known.
    void follow();
    void reread();
    void tellViews(int rows);
    void growKnown(int rows);
    void onTableChanged() noexcept;
    // For the model's answers: whether the table changed since the rows were read (kept
    // in stale), and the reading again at the next turn.
    bool changedSinceRead() const;
    void followLater() const;
    void followNow() noexcept;
    void followQuietly() noexcept;
    // The rows read, announced from the event loop.
    void noteRowsRead(int first, int last) const;
    void announceRowsRead() noexcept;
    bool hasViews() const;

    int blockRows_ = 128;
    int maxBlocks_ = 8;
    View view_;
    // Looked at by the model's answers too (whether the table changed).
    mutable ChangeFollower follower_;
    mutable bool followScheduled_ = false;
    mutable std::vector<std::pair<int, int>> rowsToAnnounce_;
};

}  // namespace core
