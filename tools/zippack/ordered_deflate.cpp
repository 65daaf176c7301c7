/*
 * Deflates entries on worker threads and hands the results to the calling thread in index order.
 * deflateFile turns one file into a raw deflate stream, together with its CRC-32 and byte count.
 * OrderedDeflate runs deflateFile on workers that claim entries under one mutex with a bounded
 * look-ahead. deflateInOrder feeds each result to take, then stops and joins the workers whatever
 * take answered.
 */
#include "tools/zippack/ordered_deflate.h"

#include <zlib.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr int kMemLevel = 8;  // zlib's default
constexpr size_t kReadPiece = 1 << 20;
constexpr uint64_t kMaxAheadBytes = 256 << 20;

struct Deflated {
    DeflatedData data;
    std::string error;
};

// The whole file as one raw deflate stream, read piece by piece.
std::string deflateFile(const Entry& e, int level, DeflatedData& out) {
    std::FILE* in = std::fopen(e.source.c_str(), "rb");
    if (!in) return std::string("cannot be read: ") + std::strerror(errno);
    z_stream z{};
    // Negative window bits make zlib write a raw deflate stream with no zlib header or trailer,
    // the form a ZIP entry holds; the CRC-32 is computed separately below.
    deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY);
    // The bound for the listed size: no call below runs out of room.
    out.bytes.resize(deflateBound(&z, e.size));
    z.next_out = out.bytes.data();
    z.avail_out = static_cast<uInt>(out.bytes.size());
    std::vector<unsigned char> piece(kReadPiece);
    std::string error;
    int flush = Z_NO_FLUSH;
    do {
        size_t n = std::fread(piece.data(), 1, piece.size(), in);
        // Bytes are counted before the checks, so a file that grew past its listed size is caught
        // at once, before more input than the bound allows for reaches deflate.
        out.size += n;
        if (std::ferror(in)) {
            error = std::string("cannot be read: ") + std::strerror(errno);
        } else if (out.size > e.size) {
            error = "changed while being packed";
        }
        if (!error.empty()) break;
        out.crc = static_cast<uint32_t>(crc32(out.crc, piece.data(), static_cast<uInt>(n)));
        // Z_FINISH goes with the piece in which end of file was met, so an empty file still gets
        // one finishing call and a valid empty stream.
        flush = std::feof(in) ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = piece.data();
        z.avail_in = static_cast<uInt>(n);
        int result = deflate(&z, flush);
        // With room for the whole bound, a Z_NO_FLUSH call answers Z_OK and the finishing call
        // answers Z_STREAM_END; any other answer counts as failure.
        if (result != (flush == Z_FINISH ? Z_STREAM_END : Z_OK)) error = "cannot be deflated";
    } while (error.empty() && flush != Z_FINISH);
    // A file that shrank meets end of file early and finishes cleanly, so only this comparison
    // catches it; for example, a file listed at 10 bytes that now holds 7.
    if (error.empty() && out.size != e.size) error = "changed while being packed";
    // total_out is the stream's real length; the extra room reserved by the bound is dropped here.
    out.bytes.resize(z.total_out);
    out.text = z.data_type == Z_TEXT;
    deflateEnd(&z);
    std::fclose(in);
    return error;
}

// Workers claim entries in order; the taker hands them over in order. No
// worker claims more than `window` entries or kMaxAheadBytes beyond the next
// one to hand over (the next one itself is always claimable).
class OrderedDeflate {
public:
    OrderedDeflate(const std::vector<Entry>& entries, unsigned threads, int level)
        : entries_(entries), results_(entries.size()), window_(2 * threads), level_(level) {}

    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            room_.wait(lock, [this] {
                return stopped_ || next_ == entries_.size() || next_ == handed_ ||
                       (next_ - handed_ < window_ && aheadBytes_ < kMaxAheadBytes);
            });
            if (stopped_ || next_ == entries_.size()) return;
            size_t i = next_++;
            aheadBytes_ += entries_[i].size;
            lock.unlock();
            Deflated d;
            if (!entries_[i].folder) d.error = deflateFile(entries_[i], level_, d.data);
            lock.lock();
            results_[i] = std::move(d);
            ready_.notify_all();
        }
    }

    // The next entry's result, once it is there.
    Deflated handOver() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return results_[handed_].has_value(); });
        Deflated d = std::move(*results_[handed_]);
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
    std::vector<std::optional<Deflated>> results_;
    const size_t window_;
    const int level_;
    std::mutex mutex_;
    std::condition_variable room_, ready_;
    size_t next_ = 0, handed_ = 0;
    uint64_t aheadBytes_ = 0;
    bool stopped_ = false;
};

}  // namespace

bool deflateInOrder(const std::vector<Entry>& entries, unsigned threads, int level,
                    const TakeDeflated& take) {
    if (threads == 0) threads = 1;
    OrderedDeflate pool(entries, threads, level);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back([&pool] { pool.work(); });
    bool all = true;
    for (size_t i = 0; i < entries.size() && all; ++i) {
        Deflated d = pool.handOver();
        all = take(i, d.data, d.error);
    }
    pool.stop();
    for (std::thread& w : workers) w.join();
    return all;
}
