// The art module ZENBOR.8bf: its one module object, its resources (texture tiles and brush
// bitmaps), the definitions of its seventeen filters and their dialogs.
#pragma once

#include <windows.h>

#include <cstdint>

#include "catalogue.h"
#include "filters.h"
#include "frame/dialogs.h"
#include "frame/module.h"

namespace zenbor {

qdf::FilterModule& Module();
HINSTANCE ModuleInstance();

// The parameter block: Param1..Param7, two integers no filter reads, the show-dialog flag.
constexpr int32_t kBlockBytes = 40;
constexpr int kShowFlag = 9;

// The filter behind an entry point.
qdf::FilterDef& FilterOf(Filter f);

// The tile of a texture variant (0..3), read from the module's bitmaps once; null when the
// bitmap is missing or unreadable.
const TextureTile* TextureTileOf(int variant);
// The 32 by 32 mask of a brush type: generated with edge and aspect, or the bitmap's
// (false when that is missing or unreadable).
bool BrushShape(int type, int edge, int aspect, uint8_t* shape);
// The brush shape as the picker takes it: a packed 8-bit grey bitmap of 32 by 32 in
// movable global memory (the caller owns it); null when out of memory.
HGLOBAL ShapeRecord(const uint8_t* shape);

// The filter's dialog over the preview; IDOK when confirmed.
INT_PTR RunFilterDialog(const CatalogueEntry& entry, qdf::FilterModule& m, qdf::PreviewProxy& proxy,
                        qdf::FilterEngine& engine, int32_t* block);

}  // namespace zenbor
