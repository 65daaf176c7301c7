#pragma once
// Deflates the product's files on several threads and hands them over in
// archive order. Each file is one raw deflate stream that depends on its
// bytes alone, so the archive is the same whatever the number of threads.
#include <functional>
#include <string>
#include <vector>

#include "tools/zippack/product_folder.h"
#include "tools/zippack/zip_writer.h"

// zlib's levels: 1 fastest, 9 smallest; 6 is zlib's own default.
constexpr int kDefaultLevel = 6;

// Deflates at `level` and calls `take(index, data, error)` for every entry in
// order, on the calling thread; a folder comes with empty data, a file that
// could not be read with an error (a short English phrase). Stops early, once the threads have
// ended, when `take` answers false; answers whether every entry was taken.
// Files are deflated ahead of `take` by at most a few per thread and 256 MB.
using TakeDeflated = std::function<bool(size_t index, DeflatedData& data, const std::string& error)>;
bool deflateInOrder(const std::vector<Entry>& entries, unsigned threads, int level,
                    const TakeDeflated& take);
