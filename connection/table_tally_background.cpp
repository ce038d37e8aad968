// The counts of a tally read on a thread and a connection of their own.
// What it shares with the GUI thread and how: see table_tally.h.
#include "connection/change_follower.h"
#include "connection/raw_sqlite.h"
#include "connection/table_tally.h"
#include "connection/tally_keys.h"

#include <QCoreApplication>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace core {

using tally::addRows;


namespace {

// The same counts read a value of the first column at a time, each part a read of its own:
// another connection's write waits for one part at most. The parts make one whole only
// where no connection committed meanwhile (the connection's data_version is as it was).
bool readCountsInParts(sqlite3* handle, const QByteArray& firsts, const QByteArray& part, int columns, tally::Counts* counts,
                       const std::atomic<bool>* stop, TableTally::Shape* shape) {
    const auto version = [handle] { return pragmaInteger(handle, "PRAGMA data_version"); };
    const qint64 before = version();
    std::vector<sqlite3_value*> values;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(handle, firsts.constData(), -1, &s, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) values.push_back(sqlite3_value_dup(sqlite3_column_value(s, 0)));
    sqlite3_finalize(s);
    s = nullptr;
    bool read = rc == SQLITE_DONE && before >= 0;
    sqlite3_stmt* p = nullptr;
    if (read && sqlite3_prepare_v2(handle, part.constData(), -1, &p, nullptr) != SQLITE_OK) read = false;
    for (size_t i = 0; read && i < values.size(); ++i) {
        sqlite3_bind_value(p, 1, values[i]);
        read = addRows(p, columns, counts, stop) == SQLITE_DONE;
        sqlite3_reset(p);
    }
    sqlite3_finalize(p);
    for (sqlite3_value* v : values) sqlite3_value_free(v);
    // The places of the columns, as the parts were read.
    std::vector<int> indexes(shape->names.size(), -1);
    int count = 0;
    if (read) {
        const std::optional<std::vector<TableInfoColumn>> info = readTableInfo(handle, QString::fromUtf8(shape->table));
        if (info) {
            for (; count < static_cast<int>(info->size()); ++count)
                for (qsizetype k = 0; k < shape->names.size(); ++k)
                    if (shape->names[k].compare((*info)[count].name, Qt::CaseInsensitive) == 0) indexes[k] = count;
        } else {
            read = false;
        }
    }
    for (const int k : indexes) read = read && k >= 0;
    shape->indexes = indexes;
    shape->tableColumns = count;
    return read && version() == before;
}

}  // namespace

struct TableTally::Background {
    std::thread thread;
    std::atomic<bool> stop{false};
    // What this connection had done when the read began (GUI thread only).
    Stamp when;
    // Left by the thread before it ends; read by the GUI thread once it joined the thread.
    std::optional<Answer> answer;
    // Under the mutex: the read ended (its answer left), or it waits for another's lock.
    std::mutex mutex;
    std::condition_variable told;
    bool finished = false;
    bool blocked = false;
    void tell(bool Background::*what) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            this->*what = true;
        }
        told.notify_all();
    }
};

void TableTally::readInBackground() {
    if (!handle_ || valid_ || background_ || !QCoreApplication::instance()) return;
    const char* file = sqlite3_db_filename(handle_, "main");
    if (!file || !*file) return;
    auto background = std::make_shared<Background>();
    background_ = background;
    // From the event loop's next turn: the start-up's own writes do not wait for the read.
    QTimer::singleShot(0, QCoreApplication::instance(), [self = weak_from_this(), background, path = std::string(file)] {
        const std::shared_ptr<TableTally> tally = self.lock();
        if (!tally || tally->background_ != background || !tally->handle_ || tally->valid_ || !sqlite3_get_autocommit(tally->handle_)) {
            if (tally && tally->background_ == background) tally->background_.reset();
            return;
        }
        background->when = tally->stamp();
        QStringList cols;
        for (const QString& c : tally->columns_) cols << quoteIdent(c);
        const QByteArray firsts = QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(cols.front(), quoteIdent(tally->table_)).toUtf8();
        const QByteArray part = QStringLiteral("SELECT %1 FROM %2 WHERE %3 IS ? ORDER BY %1").arg(cols.join(','), quoteIdent(tally->table_), cols.front()).toUtf8();
        const int columns = static_cast<int>(cols.size());
        const QByteArray table = tally->tableUtf8_;
        const QStringList names = tally->columns_;
        auto work = [self, background, path, firsts, part, columns, table, names] {
            sqlite3* h = nullptr;
            Counts counts;
            Shape shape{table, names, {}, 0};
            bool read = false;
            if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
                // Waits while another holds the database, as the program's connection does.
                sqlite3_busy_handler(
                    h,
                    [](void* b, int tries) {
                        auto* background = static_cast<Background*>(b);
                        if (background->stop || tries >= 500) return 0;
                        if (tries == 0) background->tell(&Background::blocked);
                        sqlite3_sleep(10);
                        return 1;
                    },
                    background.get());
                read = readCountsInParts(h, firsts, part, columns, &counts, &background->stop, &shape);
            }
            sqlite3_close(h);
            if (read && !background->stop) background->answer = Answer{std::move(counts), std::move(shape)};
            background->tell(&Background::finished);
            if (background->stop) return;  // the tally is going: nobody waits for an answer
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, background] {
                    if (const std::shared_ptr<TableTally> tally = self.lock()) tally->arrived(background);
                },
                Qt::QueuedConnection);
        };
        // A thread that cannot be started leaves the counts to be read when asked for.
        try {
            background->thread = std::thread(std::move(work));
            ++tally->passes_;
        } catch (const std::system_error&) {
            tally->background_.reset();
        }
    });
}

// The thread's answer, once it ended; the counts are taken only from the read under way
// (not one stopped since), and where nothing was written since it began.
void TableTally::arrived(const std::shared_ptr<Background>& background) {
    if (background != background_) return;
    stopBackground();
    std::optional<Answer>& answer = background->answer;
    if (!answer || answer->shape.indexes.size() != static_cast<size_t>(columns_.size()) || !handle_ || valid_ || !sqlite3_get_autocommit(handle_) ||
        !(stamp() == background->when))
        return;
    counts_ = std::move(answer->counts);
    indexes_ = std::move(answer->shape.indexes);
    tableColumns_ = answer->shape.tableColumns;
    answer.reset();
    take(background->when);
}

// Waiting is worth it only where the counts will be taken: the read began, and this
// connection wrote nothing since and holds no transaction open. A read that waits for
// another's lock is not waited for: the caller reads here, and waits the connection's
// own busy timeout once.
bool TableTally::awaitBackground() {
    const std::shared_ptr<Background> background = background_;
    if (!background || !background->thread.joinable() || !handle_ || !sqlite3_get_autocommit(handle_) || !(stamp() == background->when))
        return false;
    {
        std::unique_lock<std::mutex> lock(background->mutex);
        background->told.wait(lock, [&background] { return background->finished || background->blocked; });
        if (!background->finished) return false;
    }
    background->thread.join();
    arrived(background);
    return valid_;
}

void TableTally::stopBackground() {
    if (!background_) return;
    background_->stop = true;
    if (background_->thread.joinable()) background_->thread.join();
    background_.reset();
}

}  // namespace core
