// The module's exports: one entry point of the filter interface per filter.
#include "module.h"

// Generates C-linkage entry functions that share one body: each finds its filter's definition with
// FilterOf and passes the selector, record and result to Entry of the single module object. The
// host's data argument is dropped, so nothing is kept through it between calls.
#define ZENBOR_ENTRY(name, filter)                                                                   \
    extern "C" void PI_CDECL name(int16_t selector, void* record, intptr_t* data, int16_t* result)   \
    {                                                                                                \
        (void)data;                                                                                  \
        zenbor::Module().Entry(zenbor::FilterOf(zenbor::Filter::filter), selector, record, result); \
    }

// The suffix counts from zero and the first name has none, so ENTRYPOINT5 is the sixth line and
// runs FacettedGlass.
ZENBOR_ENTRY(ENTRYPOINT, Mosaic3D)
ZENBOR_ENTRY(ENTRYPOINT1, AutoBrush)
ZENBOR_ENTRY(ENTRYPOINT2, TextureCanvas)
ZENBOR_ENTRY(ENTRYPOINT3, Emboss)
ZENBOR_ENTRY(ENTRYPOINT4, Engrave)
ZENBOR_ENTRY(ENTRYPOINT5, FacettedGlass)
ZENBOR_ENTRY(ENTRYPOINT6, GraphicPen)
ZENBOR_ENTRY(ENTRYPOINT7, LocalContrast)
ZENBOR_ENTRY(ENTRYPOINT8, OilPaint)
ZENBOR_ENTRY(ENTRYPOINT9, NotePaper)
ZENBOR_ENTRY(ENTRYPOINT10, TextureOld)
ZENBOR_ENTRY(ENTRYPOINT11, TexturePadd)
ZENBOR_ENTRY(ENTRYPOINT12, TextureMosaic)
ZENBOR_ENTRY(ENTRYPOINT13, Relief)
ZENBOR_ENTRY(ENTRYPOINT14, Scatter)
ZENBOR_ENTRY(ENTRYPOINT15, Strokes)
ZENBOR_ENTRY(ENTRYPOINT16, Buttonize)
