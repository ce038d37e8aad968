#pragma once
// QSOs looked up in LOG ahead of their writes, on a thread and a read-only SQLite
// connection of their own, so that an import's writes need not wait for the searches.
//
// What an answer is worth: the thread reads the log as another program's connection does,
// that is as last committed; it never sees the writer's own open transaction. An answer
// therefore holds for the writer only where the writer wrote no row of that key since the
// import began and no other connection committed since the answer was read. The writer
// (LogWriter) checks both: it keeps the keys it wrote, and it starts a new generation
// whenever it sees another connection's commit; an answer read in an older generation is
// not used. The writer never waits for the thread: a row not answered yet is looked up by
// the writer itself, as without the thread.
//
// Locks: the thread's reads take SQLite's shared lock for the length of one search. The
// writer's commit (and a spill of its page cache) waits for that search through its busy
// handler, and SQLite then keeps new reads out until the commit is done. The thread waits
// at most a few milliseconds for a lock and answers "unknown" where it gets none.
//
// Threads: the constructor, submit, answer, newGeneration and the destructor run on the
// writer's thread. The worker thread owns its connection and statement. They share, under
// one mutex: the rows not looked up yet, the answers not taken yet, and the last ticket the
// writer has passed (rows before it are not looked up); and, atomically, the generation and
// the stop flag. The rows' QString values are copies, implicitly shared and never changed.
// Errors: nothing here throws; a connection that cannot be opened answers nothing.
#include "adif/import_tables.h"

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace adif {

class LogLookAhead {
public:
    struct Answer {
        enum class Kind : quint8 { Unknown, Absent, Found };
        Kind kind = Kind::Unknown;
        qint64 rowid = 0;
        bool sameKey = false;    // the row holds the key exactly as it would be written
        bool unchanged = false;  // the row holds every value exactly as it would be written
        quint64 generation = 0;
    };
    // How the search reads: its SQL (placeholders: bound in order from the bound fields),
    // and the fields its result gives after the rowid: the key's, then the others', then
    // the text written into the column after them ("adds").
    struct Search {
        QByteArray sql;
        std::vector<QString LogRow::*> bound;
        std::vector<QString LogRow::*> key;
        std::vector<QString LogRow::*> other;
        QByteArray lastValue;
    };

    // Opens the database file read-only and starts the thread; usable() says whether it did.
    LogLookAhead(const QByteArray& path, Search search);
    ~LogLookAhead();
    LogLookAhead(const LogLookAhead&) = delete;
    LogLookAhead& operator=(const LogLookAhead&) = delete;

    bool usable() const { return thread_.joinable(); }
    // A row to look up (with its values as they would be written); its ticket. Tickets rise
    // by one per row.
    qint64 submit(const LogRow& row);
    // The ticket's answer, where the thread gave one; never waits. Answers of earlier
    // tickets not taken are dropped, and rows before the ticket are no longer looked up.
    std::optional<Answer> answer(qint64 ticket);
    // Another connection's commit was seen: answers read before it are of an older generation.
    // For tests: waits up to the given time until the thread answered the ticket.
    bool answered(qint64 ticket, int milliseconds);
    void newGeneration() { generation_.fetch_add(1, std::memory_order_acq_rel); }
    quint64 generation() const { return generation_.load(std::memory_order_acquire); }

private:
    void run();
    Answer lookUp(sqlite3_stmt* search, const LogRow& row);

    Search search_;
    sqlite3* handle_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<LogRow> rows_;        // tickets from nextRow_ on
    std::deque<Answer> answers_;     // tickets from firstAnswer_ on
    qint64 nextRow_ = 0;             // the ticket of rows_.front()
    qint64 firstAnswer_ = 0;         // the ticket of answers_.front()
    qint64 submitted_ = 0;
    qint64 passed_ = 0;              // the writer asked for this ticket's answer
    std::atomic<quint64> generation_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace adif
