/*
 * Reads and maps ADIF records on a worker thread into a fixed set of preallocated chunks, which
 * pass between the free list, a ring queue in file order and the caller's current chunk, all under
 * one mutex. next walks the current chunk; nextChunk gives it back and takes the queue's head,
 * waiting when the thread is behind.
 */
#include "adif/record_feed.h"

#include "adif/adif_reader.h"
#include "adif/import_input.h"

#include <algorithm>
#include <utility>

namespace adif {

RecordFeed::RecordFeed(AdifFile& file, const ReadOptions& options, int chunkRecords, int chunks,
                       std::function<void(ReadyRecord&)> prepare)
    : chunkRecords_(std::max(chunkRecords, 1)), prepare_(std::move(prepare)) {
    chunks = std::max(chunks, 2);  // one being filled while the caller takes another
    for (int i = 0; i < chunks; ++i) {
        chunks_.push_back(std::make_unique<Chunk>());
        // Records are made once here and overwritten in place, so each chunk's ReadyRecord objects
        // are reused across the whole file.
        chunks_.back()->records.resize(static_cast<size_t>(chunkRecords_));
        free_.push_back(chunks_.back().get());
    }
    // Only chunks_.size() chunks exist, so the ring can never overflow.
    queue_.resize(chunks_.size());
    // file is captured by reference and must outlive the feed; options is copied.
    thread_ = std::thread([this, &file, options] { read(file, options); });
}

RecordFeed::~RecordFeed() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // Only freed_ is notified, since freeChunk is the one place the reading thread waits.
    freed_.notify_all();
    thread_.join();
}

const ReadyRecord* RecordFeed::nextChunk() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (current_) {
            free_.push_back(current_);
            current_ = nullptr;
            freed_.notify_one();
        }
        filled_.wait(lock, [this] { return queued_ > 0 || ended_; });
        // queued_ still zero after the wait means the reading ended and every queued chunk was
        // taken; the failure is thrown once, and later calls return nullptr.
        if (queued_ == 0) {
            // Ended, and every record read was taken.
            if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
            return nullptr;
        }
        current_ = queue_[queueHead_];
        queueHead_ = (queueHead_ + 1) % queue_.size();
        --queued_;
        at_ = 0;
        if (current_->count > 0) return &current_->records[at_++];
    }
}

RecordFeed::Chunk* RecordFeed::freeChunk() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return !free_.empty() || stop_; });
    if (stop_) return nullptr;
    Chunk* chunk = free_.back();
    free_.pop_back();
    chunk->count = 0;
    return chunk;
}

void RecordFeed::hand(Chunk* chunk, bool ended, std::exception_ptr failure) {
    {
        const std::lock_guard lock(mutex_);
        if (chunk) {
            if (chunk->count > 0) {
                // The slot past the last queued chunk: with six chunks, head 4 and three queued,
                // it is slot 1.
                queue_[(queueHead_ + queued_) % queue_.size()] = chunk;
                ++queued_;
            } else {
                // A chunk with no records, as when the file ends right at a chunk boundary, goes
                // straight back to the free list.
                free_.push_back(chunk);
            }
        }
        if (ended) {
            ended_ = true;
            failure_ = std::move(failure);
        }
    }
    filled_.notify_one();
}

void RecordFeed::read(AdifFile& file, ReadOptions options) noexcept {
    Chunk* chunk = nullptr;
    try {
        AdifReader reader(file);
        LineCounter lines(file);
        AdifRecord record;
        chunk = freeChunk();
        while (chunk && reader.next(record)) {
            ReadyRecord& ready = chunk->records[static_cast<size_t>(chunk->count)];
            // The lines are counted while the record's bytes are still at hand.
            ready.lines = lines.linesTo(reader.offset());
            ready.usa = isUsaRecord(record);
            if (ready.usa) {
                mapAutomaticInto(record, options, ready.qso);
                ready.missing = missingValues(record, ready.qso);
                ready.latin1Tags = record.latin1Tags();
                // Reset because the slot still holds the county of the record it carried before.
                ready.countyRow = -1;
                ready.county.clear();
                if (prepare_) prepare_(ready);
            }
            // The count rises only after the record is complete, so a record interrupted by an
            // exception is never handed over.
            if (++chunk->count == chunkRecords_) {
                hand(std::exchange(chunk, nullptr), false);
                chunk = freeChunk();
            }
        }
        // When freeChunk returned nullptr at a stop, nothing is handed and ended_ stays false;
        // only the destructor's join follows.
        if (chunk) hand(chunk, true);
    } catch (...) {
        // What the records before the failure hold is handed over first.
        hand(chunk, true, std::current_exception());
    }
}

}  // namespace adif
