/*
 * Looks QSOs up in the log on a worker thread with its own read-only SQLite connection. submit
 * queues a copy of a row under a ticket, run takes the rows in order and pushes one answer per
 * row, and answer pairs tickets with answers by counting from firstAnswer_. Every row yields
 * exactly one answer, Unknown when skipped or refused, so the answer queue stays aligned with the
 * tickets. The writer's passed_ ticket tells the thread which rows are no longer worth a search.
 */
#include "adif/log_lookahead.h"

#include <cstring>
#include <sqlite3.h>
#include <chrono>
#include <system_error>

namespace adif {

namespace {

// Waits a few milliseconds for another connection's lock, no longer: the writer looks the
// row up itself meanwhile.
int shortWait(void*, int tries) {
    // SQLite calls this with the count of earlier tries; returning 0 on the ninth call yields
    // SQLITE_BUSY, so a search waits about 8 ms at most, one millisecond per try.
    if (tries >= 8) return 0;
    sqlite3_sleep(1);
    return 1;
}

bool holdsExactly(sqlite3_stmt* s, int column, const QByteArray& value) {
    // A NULL column never matches, not even an empty value; otherwise byte length and bytes must
    // both be equal, so no collation or case folding applies.
    if (sqlite3_column_type(s, column) == SQLITE_NULL) return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    const int bytes = sqlite3_column_bytes(s, column);
    return bytes == value.size() && (bytes == 0 || std::memcmp(text, value.constData(), static_cast<size_t>(bytes)) == 0);
}

}  // namespace

LogLookAhead::LogLookAhead(const QByteArray& path, Search search) : search_(std::move(search)) {
    if (path.isEmpty() ||
        sqlite3_open_v2(path.constData(), &handle_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can leave a handle even when it fails, so it is closed here in either
        // case; a null handle_ and an unstarted thread keep usable() false.
        sqlite3_close(handle_);
        handle_ = nullptr;
        return;
    }
    sqlite3_busy_handler(handle_, &shortWait, nullptr);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // Without a thread nothing reads the connection, so it is closed at once.
        sqlite3_close(handle_);
        handle_ = nullptr;
    }
}

LogLookAhead::~LogLookAhead() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex so the worker cannot test its wait predicate and then miss the
        // notify below.
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    // Closed only after the join, once run has finalized its statement.
    sqlite3_close(handle_);
}

qint64 LogLookAhead::submit(const LogRow& row) {
    qint64 ticket;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ticket = submitted_++;
        rows_.push_back(row);
    }
    wake_.notify_one();
    return ticket;
}

std::optional<LogLookAhead::Answer> LogLookAhead::answer(qint64 ticket) {
    const std::lock_guard<std::mutex> lock(mutex_);
    passed_ = std::max(passed_, ticket);
    // Answers below the ticket are dropped: with answers for tickets 3 to 6, asking for 5 drops 3
    // and 4, returns 5 and leaves 6 first.
    while (!answers_.empty() && firstAnswer_ < ticket) {
        answers_.pop_front();
        ++firstAnswer_;
    }
    if (answers_.empty() || firstAnswer_ != ticket) return std::nullopt;
    const Answer a = answers_.front();
    answers_.pop_front();
    ++firstAnswer_;
    return a;
}

bool LogLookAhead::answered(qint64 ticket, int milliseconds) {
    for (int waited = 0;; ++waited) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Also true for tickets whose answers were already taken or dropped.
            if (firstAnswer_ + static_cast<qint64>(answers_.size()) > ticket) return true;
        }
        if (waited >= milliseconds) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void LogLookAhead::run() {
    sqlite3_stmt* search = nullptr;
    if (sqlite3_prepare_v3(handle_, search_.sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &search, nullptr) != SQLITE_OK) {
        // Where preparing fails, search stays null and every row is answered Unknown, which keeps
        // tickets and answers aligned.
        sqlite3_finalize(search);
        search = nullptr;
    }
    for (;;) {
        LogRow row;
        bool wanted;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !rows_.empty(); });
            // Rows still queued at the stop get no answer.
            if (stop_) break;
            row = std::move(rows_.front());
            rows_.pop_front();
            wanted = nextRow_++ >= passed_;  // a row the writer has passed is not searched for
        }
        // The search runs outside the mutex, so submit and answer never wait on SQLite.
        const Answer a = wanted && search ? lookUp(search, row) : Answer{};
        const std::lock_guard<std::mutex> lock(mutex_);
        answers_.push_back(a);
    }
    sqlite3_finalize(search);
}

LogLookAhead::Answer LogLookAhead::lookUp(sqlite3_stmt* s, const LogRow& row) {
    Answer a;
    // Read before the search, so a new generation started during it marks this answer as old.
    a.generation = generation();
    std::vector<QByteArray> bound;
    // Reserved so the vector never reallocates while SQLITE_STATIC leaves SQLite pointing at these
    // buffers until the reset below.
    bound.reserve(search_.bound.size());
    int p = 1;
    for (QString LogRow::*field : search_.bound) {
        bound.push_back((row.*field).toUtf8());
        sqlite3_bind_text(s, p++, bound.back().constData(), static_cast<int>(bound.back().size()), SQLITE_STATIC);
    }
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) {
        a.kind = Answer::Kind::Absent;
    } else if (rc == SQLITE_ROW) {
        a.kind = Answer::Kind::Found;
        a.rowid = sqlite3_column_int64(s, 0);
        int column = 1;
        a.sameKey = true;
        // holdsExactly comes first in each && so column advances for every field even after a
        // mismatch; the result columns run rowid, key fields, other fields, then lastValue.
        for (QString LogRow::*field : search_.key) a.sameKey = holdsExactly(s, column++, (row.*field).toUtf8()) && a.sameKey;
        a.unchanged = a.sameKey;
        for (QString LogRow::*field : search_.other) a.unchanged = holdsExactly(s, column++, (row.*field).toUtf8()) && a.unchanged;
        a.unchanged = holdsExactly(s, column, search_.lastValue) && a.unchanged;
    } else {
        a = Answer{};  // locked out or refused: the writer searches itself
    }
    // The shared lock is let go of at once.
    sqlite3_reset(s);
    // The bound buffers die when this returns, so the bindings are cleared.
    sqlite3_clear_bindings(s);
    return a;
}

}  // namespace adif
