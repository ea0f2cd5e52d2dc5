// Conversion of received TWAIN memory strips into image rows: the plan of the target image
// from the image information (and palette), and the checked conversion of one strip.
// Pure pixel code: rows come from a caller-given function, nothing here touches windows.
#pragma once

#include <cstdint>
#include <vector>

#include "twainproto.h"

namespace lumbro {

// What one strip row is read as before it is written in the target's kind.
enum class Samples { Grey, Index, Rgb };

struct ImagePlan {
    int kind = 0;             // target image kind (1, 2, 4, 8 or 16)
    int messageKind = 0;      // lParam of the delivery message, by pixel type
    int width = 0, height = 0;
    bool withPalette = false; // palette768 goes to the image
    uint8_t palette768[768] = {};  // 256 reds, 256 greens, 256 blues

    // Layout of the received pixels.
    int pixelType = 0;
    bool planar = false;
    bool yuv = false;
    int bitsPerPixel = 0;
    int samples = 1;          // samples read per pixel (1 or 3)
    int bits[3] = {};
    Samples read = Samples::Grey;
    uint8_t scale[3][256] = {};  // raw value of up to 8 bits -> 0..255
};

enum class PlanResult { Ok, NoImage, Incompatible };

// True when the pixel type needs the source's palette before planning.
bool NeedsPalette(const TW_IMAGEINFO& info);
// Plans the target image; `palette` is null when the source gave none.
PlanResult PlanImage(const TW_IMAGEINFO& info, const TW_PALETTE8* palette, bool forceTruecolor,
                     ImagePlan& plan);

enum class StripResult { Ok, Compressed, Incompatible };

// Row bytes of the target image for a row counted from the top, or null to skip the row.
using RowTarget = uint8_t* (*)(void* context, int rowFromTop);

// Working memory of the conversion, kept between strips of one image.
struct StripScratch {
    std::vector<uint8_t> values;
};

// Checks one strip against the plan and its own memory, then writes every covered pixel.
StripResult ConvertStrip(const ImagePlan& plan, const TW_IMAGEMEMXFER& strip, const uint8_t* memory,
                         RowTarget target, void* context, StripScratch& scratch);

}  // namespace lumbro
