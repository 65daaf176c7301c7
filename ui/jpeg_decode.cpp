#include "ui/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// Our own error manager rather than jpeg_std_error, which would link
// libjpeg's message table and a printf-style formatter for texts that no one
// reads. libjpeg reports fatal errors through error_exit, which must not
// return: it jumps back to decodeJpeg (no object with a destructor lives in
// between). Warnings and trace messages go to emit_message and are dropped.
// libjpeg itself calls only these two and reset_error_mgr; the other members
// serve jpeg_std_error's handlers and stay null.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void onFatalError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void onMessage(j_common_ptr, int) {}

void onReset(j_common_ptr) {}

}  // namespace

bool decodeJpegInto(const uint8_t* data, size_t size, PixelAllocator allocate, void* context) {
    if (!data || size == 0) return false;

    jpeg_decompress_struct info;
    ErrorManager errors;
    errors.base = jpeg_error_mgr();
    errors.base.error_exit = onFatalError;
    errors.base.emit_message = onMessage;
    errors.base.reset_error_mgr = onReset;
    info.err = &errors.base;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);

    const size_t stride = static_cast<size_t>(info.output_width) * 4;
    uint8_t* pixels = allocate(context, static_cast<int>(info.output_width),
                               static_cast<int>(info.output_height));
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool decodeJpeg(const uint8_t* data, size_t size, DecodedImage* out) {
    *out = DecodedImage();
    auto allocate = [](void* context, int width, int height) {
        auto* image = static_cast<DecodedImage*>(context);
        image->pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * height * 4));
        image->width = width;
        image->height = height;
        return image->pixels;
    };
    if (decodeJpegInto(data, size, allocate, out)) return true;
    freeDecodedImage(out);
    return false;
}

void freeDecodedImage(DecodedImage* image) {
    std::free(image->pixels);
    *image = DecodedImage();
}
