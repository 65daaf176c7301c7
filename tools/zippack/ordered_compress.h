#pragma once
// Compresses the product's files on several threads and hands them over in
// archive order. Each file is one stream that depends on its bytes alone,
// so the archive is the same whatever the number of threads.
#include <functional>
#include <string>
#include <vector>

#include "tools/zippack/compress_file.h"
#include "tools/zippack/compressed_data.h"
#include "tools/zippack/product_folder.h"

// Compresses as `compression` says and calls `take(index, data, error)` for
// every entry in order, on the calling thread; a folder comes with empty
// data, a file that could not be read or compressed with an error (a short
// English phrase). Stops early, once the threads have ended, when `take`
// answers false; answers whether every entry was taken.
//
// Memory stays bounded whatever the files' sizes: files are compressed ahead
// of `take` by at most two per thread, each keeping at most
// CompressedData::kMemoryPart in memory and the rest in a temporary file in
// `spillFolder` (and no more than 256 MB of files ahead in all).
using TakeCompressed = std::function<bool(size_t index, CompressedData& data, const std::string& error)>;
bool compressInOrder(const std::vector<Entry>& entries, unsigned threads, const Compression& compression,
                     const std::string& spillFolder, const TakeCompressed& take);
