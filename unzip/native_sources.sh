# The reader and the extraction engine as native builds compile them (the
# fuzzer, its coverage report, the native benchmark): sourced by their
# scripts. Paths are relative to the repository; minizip's files to its
# folder, the LZMA SDK's decoder to the SDK's C folder (.deps/lzma-sdk).
ENGINE_NATIVE_SOURCES=(unzip/archive_reader.cpp unzip/item_record.cpp unzip/item_name.cpp
                       unzip/zip_extractor.cpp unzip/file_seam_posix.cpp unzip/lzma_data.cpp
                       runtime/text.cpp runtime/wide_text.cpp runtime/runtime_posix.cpp)
MINIZIP_UNZIP_SOURCES=(unzip.c ioapi.c)
LZMA_DECODER_SOURCES=(LzmaDec.c)
