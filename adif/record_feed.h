#pragma once
// The records of an ADIF file read and mapped for the automatic import on a thread of
// their own, handed to the import in file order a chunk at a time, so that the reading of
// the next records goes on while the import writes the records before them.
//
// Threads: the feed is made, asked for records and destroyed on one thread (the import's,
// the GUI thread). Its reading thread has the AdifFile to itself from the feed's start to
// its end: the file, its reader and its line counter are touched by nothing else
// meanwhile (the caller looks at the file again only once the feed is gone, the thread
// joined). The two threads share exactly the chunks and, under the feed's mutex, the
// lists that say whose each chunk is: a free chunk is the thread's to fill, a filled one
// waits in the queue, in file order, for the caller, who gives it back once its records
// are done. A chunk's records belong to one side at a time; the texts in them are Qt's
// implicitly shared strings, so a copy the caller keeps of one (in the county table, in a
// log row) stays its own when the thread writes the next record over the chunk's. The
// chunks are few and made at the start: the thread waits while none is free, so the
// records read ahead never exceed them, whatever the file's size. Under the mutex too:
// the caller's stop (from the destructor; the thread tests it whenever it takes a free
// chunk, and wakes from its wait for one), and how the reading ended (the end of the
// file or a change to it, which the caller then asks the file about, or what the reading
// threw, caught on the thread and kept as an exception_ptr that next() throws on the
// caller's thread after the records read before it).
#include "adif/adif_mapping.h"

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace adif {

class AdifFile;

// One record of the file as the automatic import takes it.
struct ReadyRecord {
    qsizetype lines = 0;  // lines of the file up to the end of the record
    bool usa = false;     // a record of the USA: what follows is filled only for these
    AdifQso qso;          // mapAutomaticInto()
    QString missing;      // missingValues(): empty when the record has every needed value
    std::uint32_t latin1Tags = 0;  // AdifRecord::latin1Tags() once the record was mapped
    // Left to the feed's prepare step, which runs on the reading thread after the above.
    int countyRow = -1;  // the county's row, -1 when none was found
    QString county;      // the county's name as found (given or normalised)
};

class RecordFeed {
public:
    // Starts reading file from its beginning, with the confirmations options takes. prepare,
    // where given, runs on the reading thread for each USA record once it is mapped; it
    // must touch nothing the caller changes meanwhile.
    RecordFeed(AdifFile& file, const ReadOptions& options, int chunkRecords = 256, int chunks = 6,
               std::function<void(ReadyRecord&)> prepare = {});
    // Stops the reading and waits for its thread, at once when it waits for a free chunk.
    ~RecordFeed();
    RecordFeed(const RecordFeed&) = delete;
    RecordFeed& operator=(const RecordFeed&) = delete;

    // The next record of the file, valid until the next call; nullptr once the reading
    // ended (the file's end, or a change to the file: see AdifSource::changed). What the
    // reading threw is thrown here, after the records read before it, and then nullptr.
    const ReadyRecord* next() {
        if (current_ && at_ < current_->count) return &current_->records[at_++];
        return nextChunk();
    }

private:
    struct Chunk {
        std::vector<ReadyRecord> records;
        int count = 0;
    };
    const ReadyRecord* nextChunk();
    void read(AdifFile& file, ReadOptions options) noexcept;
    // The thread's: a free chunk, or nullptr once it is to stop.
    Chunk* freeChunk();
    // The thread's: the chunk filled (when it holds records), and when ended, how the
    // reading ended.
    void hand(Chunk* chunk, bool ended, std::exception_ptr failure = {});

    std::vector<std::unique_ptr<Chunk>> chunks_;
    const int chunkRecords_;
    std::mutex mutex_;
    std::condition_variable filled_;  // a chunk handed over, or the reading ended
    std::condition_variable freed_;   // a chunk given back, or the stop
    std::vector<Chunk*> free_;        // room for every chunk
    std::vector<Chunk*> queue_;       // a ring with room for every chunk
    size_t queueHead_ = 0;
    size_t queued_ = 0;
    bool stop_ = false;
    bool ended_ = false;
    std::exception_ptr failure_;
    std::function<void(ReadyRecord&)> prepare_;  // the thread's once it runs
    // The caller's alone.
    Chunk* current_ = nullptr;
    int at_ = 0;
    std::thread thread_;  // last: started once the rest is ready
};

}  // namespace adif
