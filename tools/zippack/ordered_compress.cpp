/*
 * Compresses entries on worker threads while the calling thread takes the results strictly in
 * index order. compressInOrder starts the workers, each running work(), then calls handOver() once
 * per entry and passes each result to take. OrderedCompress guards its counters and result slots
 * with one mutex: room_ wakes workers when the taker advances, and ready_ wakes the taker when a
 * slot fills. stop() must come before the joins, because a worker blocked on a full window would
 * otherwise wait forever after an early end.
 */
#include "tools/zippack/ordered_compress.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr uint64_t kMaxAheadBytes = 256 << 20;

struct Compressed {
    CompressedData data;
    std::string error;
};

// Workers claim entries in order; the taker hands them over in order. No
// worker claims more than `window` entries or kMaxAheadBytes beyond the next
// one to hand over (the next one itself is always claimable).
class OrderedCompress {
public:
    OrderedCompress(const std::vector<Entry>& entries, unsigned threads, const Compression& compression,
                    const std::string& spillFolder)
        : entries_(entries),
          results_(entries.size()),
          window_(2 * threads),
          compression_(compression),
          spillFolder_(spillFolder) {}

    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            // Claiming stops at `window` entries or kMaxAheadBytes ahead, but next_ == handed_
            // always lets through the entry the taker is waiting for, so a single file larger than
            // the byte limit still gets claimed. For example, 4 threads give a window of 8, so
            // with handed_ at 3 the workers claim up to entry 10.
            room_.wait(lock, [this] {
                return stopped_ || next_ == entries_.size() || next_ == handed_ ||
                       (next_ - handed_ < window_ && aheadBytes_ < kMaxAheadBytes);
            });
            if (stopped_ || next_ == entries_.size()) return;
            size_t i = next_++;
            aheadBytes_ += entries_[i].size;
            // The lock is released while compressing, so other workers can claim entries and the
            // taker can hand over results meanwhile.
            lock.unlock();
            Compressed d{CompressedData(spillFolder_), std::string()};
            if (!entries_[i].folder) d.error = compressFile(entries_[i], compression_, &d.data);
            lock.lock();
            results_[i] = std::move(d);
            ready_.notify_all();
        }
    }

    // The next entry's result, once it is there.
    Compressed handOver() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return results_[handed_].has_value(); });
        Compressed d = std::move(*results_[handed_]);
        results_[handed_].reset();
        aheadBytes_ -= entries_[handed_].size;
        ++handed_;
        room_.notify_all();
        return d;
    }

    void stop() {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        room_.notify_all();
    }

private:
    const std::vector<Entry>& entries_;
    std::vector<std::optional<Compressed>> results_;
    const size_t window_;
    const Compression compression_;
    const std::string spillFolder_;
    std::mutex mutex_;
    std::condition_variable room_, ready_;
    size_t next_ = 0, handed_ = 0;
    uint64_t aheadBytes_ = 0;
    bool stopped_ = false;
};

}  // namespace

bool compressInOrder(const std::vector<Entry>& entries, unsigned threads, const Compression& compression,
                     const std::string& spillFolder, const TakeCompressed& take) {
    if (threads == 0) threads = 1;
    OrderedCompress pool(entries, threads, compression, spillFolder);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back([&pool] { pool.work(); });
    bool all = true;
    for (size_t i = 0; i < entries.size() && all; ++i) {
        Compressed d = pool.handOver();
        all = take(i, d.data, d.error);
    }
    pool.stop();
    for (std::thread& w : workers) w.join();
    return all;
}
