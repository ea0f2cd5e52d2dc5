// The art module's object, host table and application object, and its resources.
#include "module.h"

#include <array>
#include <cstring>

#include "brush.h"

namespace zenbor {

namespace {

// Ties the module's static tables and callbacks into one traits record, from which the module
// object and then the application object are built. The rest serves the filters with bitmaps found
// through the application's instance handle: texture tiles are decoded once and cached, brush
// masks are generated or read on each call, and a mask can be wrapped as a bitmap for the picker.
const char* const kHostNames[] = {
    "Adobe Photoshop v.3.05",
    "Corel PHOTO-PAINT v.6.0",
    "Fractal Design Vazuduv v.4.0",
    "JASC Paint Shop Pro 4.10",
    "Microgrfx Picture Publisher v.6.0",
    "Unknown host",
    "",
};
// Parallel to kHostNames, without its closing empty string. Entries 0 and 3 share 8BIM, so a
// signature alone does not identify a host.
const uint32_t kHostSigs[] = {
    PIFourCC("8BIM"), 0x018E6FDBu, PIFourCC("3XSF"), PIFourCC("8BIM"), PIFourCC("PPUB"), 0xFFFFFFFFu,
};

// The shared block's values when a host gives none (the filters' Parameters steps put the
// catalogue's defaults in place of Param1).
void SharedDefaults(int32_t* block)
{
    block[0] = block[7] = block[8] = 10;
}

const qdf::ModuleTraits kTraits = {
    qdf::ModuleKind::Art,
    {kHostNames, kHostSigs, 6},
    PI_ERR_USERCANCEL,  // a cancelled dialog
    kBlockBytes,
    kShowFlag,
    SharedDefaults,
};

// Must stay above theApp, whose constructor takes it: objects in one source file are built in
// order of declaration.
qdf::FilterModule g_module(kTraits);
qdf::CFilterModuleApp theApp(g_module);

// A bitmap resource of the module as a packed bitmap (header, colours, pixels).
bool BitmapResource(const char* name, const uint8_t** data, size_t* size)
{
    HINSTANCE inst = theApp.m_hInstance;
    HRSRC res = FindResourceA(inst, name, MAKEINTRESOURCEA(2));  // RT_BITMAP
    HGLOBAL loaded = res ? LoadResource(inst, res) : nullptr;
    const void* p = loaded ? LockResource(loaded) : nullptr;
    if (!p)
        return false;
    *data = static_cast<const uint8_t*>(p);
    *size = SizeofResource(inst, res);
    return true;
}

}  // namespace

qdf::FilterModule& Module()
{
    return g_module;
}

HINSTANCE ModuleInstance()
{
    return theApp.m_hInstance;
}

const TextureTile* TextureTileOf(int variant)
{
    static std::array<TextureTile, kTextureVariants> tiles;
    static std::array<bool, kTextureVariants> tried{};
    if (variant < 0 || variant >= kTextureVariants)
        return nullptr;
    TextureTile& t = tiles[size_t(variant)];
    if (!tried[size_t(variant)]) {
        // Set before loading, so a failed tile is not tried again.
        tried[size_t(variant)] = true;
        const uint8_t* dib = nullptr;
        size_t size = 0;
        // The mean height is taken over every texel: show the wait cursor meanwhile.
        qdf::WaitScope wait(g_module.state);
        // A failed read resets the tile to empty, which the return below turns into null.
        if (!BitmapResource(TextureName(variant), &dib, &size) || !TileFromDib(dib, size, &t))
            t = TextureTile();
    }
    return t.empty() ? nullptr : &t;
}

bool BrushShape(int type, int edge, int aspect, uint8_t* shape)
{
    static const char* const kNames[] = {"THICK", "FINGER", "RADIANT", "FIVE", "RANDOM", "WAVE", "STAR"};
    if (type < kBrushFirstBitmap) {
        GenerateShape(type, edge, aspect, shape);
        return true;
    }
    if (type > kBrushLast)
        return false;
    const uint8_t* dib = nullptr;
    size_t size = 0;
    // The first bitmap type gives index 0, THICK; edge and aspect play no part here.
    return BitmapResource(kNames[type - kBrushFirstBitmap], &dib, &size) && ShapeFromDib(dib, size, shape);
}

HGLOBAL ShapeRecord(const uint8_t* shape)
{
    const size_t bytes = 40 + 256 * 4 + size_t(kShapeBytes);
    // Zero filling also clears the fourth, reserved byte of each palette entry.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!block)
        return nullptr;
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = kShapeSide;
    // A positive height means rows run bottom-up, so the first row of shape is the bottom one.
    h.biHeight = kShapeSide;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biCompression = BI_RGB;
    h.biSizeImage = kShapeBytes;
    memcpy(p, &h, sizeof h);
    for (int i = 0; i < 256; ++i) {
        uint8_t* e = p + 40 + i * 4;
        // A grey ramp makes each mask byte its own grey level.
        e[0] = e[1] = e[2] = uint8_t(i);
    }
    memcpy(p + 40 + 256 * 4, shape, size_t(kShapeBytes));
    GlobalUnlock(block);
    return block;
}

}  // namespace zenbor

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    return AfxDllMain(module, reason);
}
