/*
 * Judges a JPEG by running the build machine's libjpeg over it from memory and turning what
 * libjpeg reports into one English phrase. pictureProblem gives libjpeg a Checker whose onMessage
 * keeps the first frame header and any warnings, and whose onError stores the failing message code
 * and jumps back. The frame, scan and sampling checks and then a full decode run in turn, and the
 * first fault found supplies the phrase. After a jump, the traced frame or errorProblem's mapping
 * of the code supplies it. sizeProblem compares a decoded size with a wanted one on its own.
 */
#include "tools/picture/picture_rule.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// The frame header as libjpeg announces it (its trace of the SOF marker),
// caught before libjpeg goes on to refuse what it cannot read itself.
struct Frame {
    // Set by the first SOF trace only, so a later duplicate frame cannot overwrite what libjpeg
    // announced first.
    bool seen = false;
    int marker = 0, components = 0, precision = 0;
};

struct Checker {
    jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
    std::jmp_buf failed;
    Frame frame;
    int error = 0;           // libjpeg's message code of the failure, or 0
    // The message's first integer parameter; errorProblem reads it as the frame marker for
    // JERR_SOF_UNSUPPORTED.
    int errorParameter = 0;
    bool endedEarly = false;  // libjpeg ran out of data and made up the rest
    bool damaged = false;     // libjpeg warned of corrupt data
};

Checker& checkerOf(j_common_ptr cinfo) { return *reinterpret_cast<Checker*>(cinfo->err); }

// Replaces libjpeg's error_exit, which must not return: it keeps the code and parameter, then
// longjmps to the setjmp in pictureProblem.
void onError(j_common_ptr cinfo) {
    Checker& c = checkerOf(cinfo);
    c.error = cinfo->err->msg_code;
    c.errorParameter = cinfo->err->msg_parm.i[0];
    std::longjmp(c.failed, 1);
}

void onMessage(j_common_ptr cinfo, int level) {
    Checker& c = checkerOf(cinfo);
    const int code = cinfo->err->msg_code;
    // Negative levels are warnings: JWRN_JPEG_EOF marks data that ran out, and any other warning
    // marks damage. Non-negative levels are traces, and only the first JTRC_SOF is kept.
    if (level < 0) {
        (code == JWRN_JPEG_EOF ? c.endedEarly : c.damaged) = true;
    } else if (code == JTRC_SOF && !c.frame.seen) {
        c.frame = {true, cinfo->err->msg_parm.i[0], cinfo->err->msg_parm.i[3],
                   reinterpret_cast<j_decompress_ptr>(cinfo)->data_precision};
    }
}

// Frames other than baseline (0xC0), by their marker.
const char* frameKind(int marker) {
    switch (marker) {
    case 0xC1: return "an extended sequential";
    case 0xC2: return "a progressive";
    case 0xC3: return "a lossless";
    case 0xC5: return "a differential sequential";
    case 0xC6: return "a differential progressive";
    case 0xC7: return "a differential lossless";
    case 0xC9: return "an arithmetic-coded sequential";
    case 0xCA: return "an arithmetic-coded progressive";
    case 0xCB: return "an arithmetic-coded lossless";
    case 0xCD: return "an arithmetic-coded differential sequential";
    case 0xCE: return "an arithmetic-coded differential progressive";
    case 0xCF: return "an arithmetic-coded differential lossless";
    default: return nullptr;
    }
}

std::string frameProblem(const Frame& f) {
    if (!f.seen) return {};
    // Checks run in the order marker, precision, components, so a 12-bit progressive file is
    // reported as progressive.
    if (f.marker != 0xC0) {
        const char* kind = frameKind(f.marker);
        return std::string("it is ") + (kind ? kind : "an unknown kind of") + " JPEG, not a baseline one";
    }
    if (f.precision != 8) return "it has " + std::to_string(f.precision) + "-bit samples, not 8-bit";
    if (f.components != 1 && f.components != 3) {
        return "it has " + std::to_string(f.components) +
               " colour components; only 1 (grey) or 3 (colour) decode";
    }
    return {};
}

std::string errorProblem(const Checker& c) {
    switch (c.error) {
    case JERR_NO_SOI: return "it is not a JPEG file (no start-of-image marker)";
    case JERR_SOF_UNSUPPORTED: {
        const char* kind = frameKind(c.errorParameter);
        return std::string("it is ") + (kind ? kind : "an unknown kind of") + " JPEG, not a baseline one";
    }
    case JERR_NO_IMAGE:
    case JERR_SOF_NO_SOS: return "it has no image";
    case JERR_SOF_DUPLICATE: return "it has more than one frame";
    case JERR_SOS_NO_SOF: return "a scan comes before the frame header";
    case JERR_BAD_SAMPLING:
    case JERR_FRACT_SAMPLE_NOTIMPL: return "its sampling factors are not whole multiples of each other";
    case JERR_BAD_MCU_SIZE: return "its sampling factors need more than 10 blocks per MCU";
    // Other codes get a generic phrase, chosen by whether libjpeg had already run out of data.
    default: return c.endedEarly ? "its markers are damaged or it ends early" : "its headers are damaged";
    }
}

// Sampling factors the decoder's upsampling cannot scale by whole steps.
bool fractionalSampling(const jpeg_decompress_struct& d) {
    for (int i = 0; i < d.num_components; ++i) {
        const jpeg_component_info& c = d.comp_info[i];
        // For example, a maximum horizontal factor of 3 with a component at 2 leaves 3 % 2 = 1, so
        // the picture is refused.
        if (d.max_h_samp_factor % c.h_samp_factor || d.max_v_samp_factor % c.v_samp_factor) return true;
    }
    return false;
}

}  // namespace

std::string pictureProblem(const unsigned char* jpeg, size_t length, PictureSize* size) {
    // Checked before libjpeg, so short or non-JPEG input gets the same phrase as JERR_NO_SOI
    // without creating a decompressor.
    if (length < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return "it is not a JPEG file (no start-of-image marker)";
    Checker c;
    jpeg_decompress_struct d;
    d.err = jpeg_std_error(&c.manager);
    c.manager.error_exit = onError;
    c.manager.emit_message = onMessage;
    // Everything the jump skips lives in `c` and `d`, made before it.
    std::string problem;
    // Set once the header is read, so a jump during decoding after a data-end warning is reported
    // as a truncated image, not as a header fault.
    bool readHeader = false;
    if (setjmp(c.failed) == 0) {
        jpeg_create_decompress(&d);
        jpeg_mem_src(&d, jpeg, static_cast<unsigned long>(length));
        jpeg_read_header(&d, TRUE);
        readHeader = true;
        problem = frameProblem(c.frame);
        if (problem.empty() && jpeg_has_multiple_scans(&d)) {
            problem = "its components are coded in several scans, not one interleaved scan";
        }
        if (problem.empty() && fractionalSampling(d)) {
            problem = "its sampling factors are not whole multiples of each other";
        }
        if (problem.empty()) {
            jpeg_start_decompress(&d);
            JSAMPARRAY row = (*d.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d), JPOOL_IMAGE,
                                                    d.output_width * d.output_components, 1);
            while (d.output_scanline < d.output_height && !c.endedEarly) jpeg_read_scanlines(&d, row, 1);
            // After an end-of-data warning libjpeg supplies made-up data, so reading stops and
            // finishing is skipped.
            if (!c.endedEarly) jpeg_finish_decompress(&d);
            if (c.endedEarly) {
                problem = "it ends inside its image data";
            } else if (c.damaged) {
                problem = "its image data are damaged";
            } else {
                *size = {d.image_width, d.image_height};
            }
        }
    } else {
        // libjpeg may trace a frame and then stop on it, so the traced frame gives the more
        // specific phrase first.
        problem = frameProblem(c.frame);
        if (problem.empty()) problem = readHeader && c.endedEarly ? "it ends inside its image data" : errorProblem(c);
    }
    jpeg_destroy_decompress(&d);
    return problem;
}

std::string sizeProblem(PictureSize got, PictureSize want, const std::string& role) {
    // Without a role, 100 x 50 against 100 x 60 gives "it is 100 x 50 pixels, not 100 x 60".
    if (got.width == want.width && got.height == want.height) return {};
    std::string problem = "it is " + std::to_string(got.width) + " x " + std::to_string(got.height) + " pixels";
    const std::string wanted = std::to_string(want.width) + " x " + std::to_string(want.height);
    return role.empty() ? problem + ", not " + wanted : problem + "; the " + role + " must be " + wanted;
}
