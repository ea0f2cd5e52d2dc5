// WINTAB32.DLL of the test machine: one tablet with one pressure axis and cursors the
// tests name, contexts that hand out the pen's current packet, and the control functions
// of qdwintab_control.h. Everything runs on the caller's thread.
#include "qdwintab_control.h"

#include <cstring>
#include <vector>

#include "win/guard.h"

namespace {

// Keeps one tablet in memory and answers the WT* calls from it, while the QdTablet* calls set what
// it reports. All of them share the single Tablet from TheTablet(), so a change made by a test
// shows in the program's next query or packet. WTOpenA adds a Context to its list and hands out
// the address as the handle; the other handle calls look that address up before using it. A tablet
// starts absent, so a test must call QdTabletSetPresent before WTInfoA or WTOpenA gives anything.
struct Cursor {
    UINT number = 0;
    char name[256] = {};
    BYTE tipButton = 0;
    BYTE map[32] = {};
    int mapCount = 0;
    UINT marks[2] = {0, 0};
};

struct Context {
    HWND owner = nullptr;
    LOGCONTEXTA record{};
    int queueSize = 8;
};

struct Tablet {
    BOOL present = FALSE;
    AXIS pressure{0, 1023, 0, 0};
    std::vector<Cursor> cursors;
    BOOL inProximity = FALSE;
    UINT pen[5] = {0, 0, 0, 0, 0};   // cursor, buttons, x, y, pressure
    std::vector<Context*> contexts;
    QdTabletState state{};
};

Tablet& TheTablet()
{
    // Built on the first call and shared from then on.
    static Tablet tablet;
    return tablet;
}

const Cursor* FindCursor(UINT number)
{
    for (const Cursor& c : TheTablet().cursors)
        if (c.number == number)
            return &c;
    return nullptr;
}

Context* FindContext(HCTX handle)
{
    // Handles are compared with the list and not dereferenced, so a closed or foreign handle gives
    // null.
    for (Context* c : TheTablet().contexts)
        if (reinterpret_cast<HCTX>(c) == handle)
            return c;
    return nullptr;
}

// Copies `size` bytes of an answer when the caller gave a buffer; the answer's size.
UINT Answer(LPVOID out, const void* data, UINT size)
{
    // The size is returned even without a buffer, so a caller can ask for the length first and
    // fetch the data in a second call.
    if (out && size)
        memcpy(out, data, size);
    return size;
}

LOGCONTEXTA DefaultSystemContext()
{
    LOGCONTEXTA lc{};
    strcpy(lc.lcName, "Default System Context");
    lc.lcOptions = CXO_SYSTEM;
    lc.lcMsgBase = WT_DEFBASE;
    lc.lcPktData = PK_X | PK_Y | PK_BUTTONS;
    lc.lcMoveMask = PK_X | PK_Y;
    lc.lcBtnDnMask = lc.lcBtnUpMask = 0xFFFFFFFF;
    lc.lcInExtX = 15200;
    lc.lcInExtY = 15200;
    // The output area is the screen in pixels, so the record differs between display modes.
    lc.lcOutExtX = ::GetSystemMetrics(SM_CXSCREEN);
    lc.lcOutExtY = ::GetSystemMetrics(SM_CYSCREEN);
    lc.lcSysMode = FALSE;
    lc.lcSysExtX = lc.lcOutExtX;
    lc.lcSysExtY = lc.lcOutExtY;
    return lc;
}

// Writes the pen's packet in the layout of `mask`: the fields in bit order, the context
// handle pointer-sized, every other field 32 bits.
size_t WritePacket(const Context& ctx, BYTE* out)
{
    const Tablet& t = TheTablet();
    size_t at = 0;
    auto put32 = [&](UINT v) {
        memcpy(out + at, &v, 4);
        at += 4;
    };
    // The mask comes from the record given to WTOpenA, so two contexts can get different layouts
    // of the same pen. PK_CONTEXT, PK_X and PK_Y give 12 bytes with 4-byte handles and 16 with
    // 8-byte ones.
    const WTPKT mask = ctx.record.lcPktData;
    if (mask & PK_CONTEXT) {
        HCTX h = reinterpret_cast<HCTX>(const_cast<Context*>(&ctx));
        memcpy(out + at, &h, sizeof h);
        at += sizeof h;
    }
    if (mask & PK_STATUS)
        put32(0);
    if (mask & PK_TIME)
        put32(::GetTickCount());
    if (mask & PK_CHANGED)
        put32(mask);
    // WTPacketsGet raises the counter after writing, so the first packet since a reset carries 0.
    if (mask & PK_SERIAL_NUMBER)
        put32(UINT(t.state.packetsTaken));
    if (mask & PK_CURSOR)
        put32(t.pen[0]);
    if (mask & PK_BUTTONS)
        put32(t.pen[1]);
    if (mask & PK_X)
        put32(t.pen[2]);
    if (mask & PK_Y)
        put32(t.pen[3]);
    if (mask & PK_Z)
        put32(0);
    if (mask & PK_NORMAL_PRESSURE)
        put32(t.pen[4]);
    return at;
}

}  // namespace

extern "C" {

UINT WINAPI WTInfoA(UINT category, UINT index, LPVOID out)
{
    Tablet& t = TheTablet();
    ++t.state.infoQueries;
    if (!t.present)
        return 0;
    // Only the size is returned here; index is ignored and nothing is written to out.
    if (category == 0)
        return sizeof(LOGCONTEXTA);   // the largest answer
    if (category == WTI_DEFSYSCTX || category == WTI_DEFCONTEXT) {
        LOGCONTEXTA lc = DefaultSystemContext();
        // Index 0 asks for the whole record; single fields of it are not answered.
        return index == 0 ? Answer(out, &lc, sizeof lc) : 0;
    }
    if (category == WTI_DEVICES) {
        if (index == DVC_NPRESSURE)
            return Answer(out, &t.pressure, sizeof t.pressure);
        // Eleven letters and the closing null make 12 bytes.
        if (index == DVC_NAME)
            return Answer(out, "Test tablet", 12);
        return 0;
    }
    // The cursor number is the offset from WTI_CURSORS: category WTI_CURSORS + 2 asks for cursor
    // 2.
    if (category >= WTI_CURSORS && category < WTI_CURSORS + 100) {
        const Cursor* c = FindCursor(category - WTI_CURSORS);
        if (!c)
            return 0;
        switch (index) {
        case CSR_NAME:
            return Answer(out, c->name, UINT(strlen(c->name) + 1));
        case CSR_ACTIVE: {
            BOOL active = TRUE;
            return Answer(out, &active, sizeof active);
        }
        case CSR_NPBUTTON:
            return Answer(out, &c->tipButton, 1);
        case CSR_BUTTONMAP:
            return Answer(out, c->map, UINT(c->mapCount));
        case CSR_NPBTNMARKS:
            // Both marks must be 0 to count as unset; 0 and 5 are still answered.
            if (c->marks[0] == 0 && c->marks[1] == 0)
                return 0;
            return Answer(out, c->marks, sizeof c->marks);
        default:
            return 0;
        }
    }
    return 0;
}

HCTX WINAPI WTOpenA(HWND owner, LOGCONTEXTA* record, BOOL)
{
    return win::Guard(win::Codes<HCTX>::Same(nullptr), [&]() -> HCTX {
        Tablet& t = TheTablet();
        if (!t.present || !record)
            return nullptr;
        // The address serves as the handle, so each context has its own allocation, which stays
        // put when the vector grows.
        auto* ctx = new Context;
        ctx->owner = owner;
        ctx->record = *record;
        // The list holds raw pointers, so a failed push_back must free the context here. The
        // counters below change only once the context is listed.
        try {
            t.contexts.push_back(ctx);
        } catch (...) {
            delete ctx;
            throw;
        }
        ++t.state.opened;
        t.state.owner = owner;
        t.state.lastOpened = *record;
        return reinterpret_cast<HCTX>(ctx);
    });
}

BOOL WINAPI WTClose(HCTX handle)
{
    Tablet& t = TheTablet();
    Context* ctx = FindContext(handle);
    if (!ctx)
        return FALSE;
    // The entry leaves the list before the delete, so later lookups cannot reach freed memory.
    for (size_t i = 0; i < t.contexts.size(); ++i)
        if (t.contexts[i] == ctx) {
            t.contexts.erase(t.contexts.begin() + long(i));
            break;
        }
    delete ctx;
    ++t.state.closed;
    return TRUE;
}

BOOL WINAPI WTQueueSizeSet(HCTX handle, int size)
{
    Context* ctx = FindContext(handle);
    // A refused size leaves both the context's size and the reported one as they were.
    if (!ctx || size <= 0)
        return FALSE;
    ctx->queueSize = size;
    TheTablet().state.queueSize = size;
    return TRUE;
}

BOOL WINAPI WTGetA(HCTX handle, LOGCONTEXTA* out)
{
    Context* ctx = FindContext(handle);
    if (!ctx || !out)
        return FALSE;
    *out = ctx->record;
    return TRUE;
}

BOOL WINAPI WTOverlap(HCTX handle, BOOL) { return FindContext(handle) != nullptr; }

int WINAPI WTPacketsGet(HCTX handle, int maxPackets, LPVOID packets)
{
    Tablet& t = TheTablet();
    Context* ctx = FindContext(handle);
    // While the pen is in proximity, each call yields exactly one packet, however large maxPackets
    // is, so a loop that reads until 0 would not end.
    if (!ctx || maxPackets < 1 || !t.inProximity)
        return 0;
    // Without a buffer the packet is still counted and reported as taken.
    if (packets)
        WritePacket(*ctx, static_cast<BYTE*>(packets));
    ++t.state.packetsTaken;
    return 1;
}

// ---- control ----

void QdTabletReset()
{
    Tablet& t = TheTablet();
    // Assigning a new Tablet replaces the vector too. Without this copy the program's handles
    // would no longer be found and their contexts would leak. The counters do restart, so closed
    // can exceed opened afterwards.
    std::vector<Context*> keep = t.contexts;   // open contexts stay open
    t = Tablet{};
    t.contexts = keep;
}

void QdTabletSetPresent(BOOL present) { TheTablet().present = present; }

void QdTabletSetPressureAxis(LONG minimum, LONG maximum)
{
    // Only the limits change; QdTabletSetPen does not clamp its pressure to them.
    TheTablet().pressure.axMin = minimum;
    TheTablet().pressure.axMax = maximum;
}

void QdTabletSetCursor(UINT number, const char* name, BYTE tipButton, const BYTE* map, int mapCount,
                       UINT releaseMark, UINT pressMark)
{
    win::Guard(win::Codes<int>::Same(0), [&] {
        Tablet& t = TheTablet();
        Cursor c;
        c.number = number;
        lstrcpynA(c.name, name ? name : "", sizeof c.name);
        c.tipButton = tipButton;
        // A count of 40 becomes 32 and -1 becomes 0, which keeps the copy inside the map array.
        // With a null map the count still stands and the entries are zeros.
        c.mapCount = mapCount < 0 ? 0 : mapCount > 32 ? 32 : mapCount;
        if (map)
            memcpy(c.map, map, size_t(c.mapCount));
        c.marks[0] = releaseMark;
        c.marks[1] = pressMark;
        // Replacing in place keeps cursor numbers unique, so FindCursor's first match is the only
        // one.
        for (Cursor& old : t.cursors)
            if (old.number == number) {
                old = c;
                return 0;
            }
        t.cursors.push_back(c);
        return 0;
    });
}

void QdTabletSetPen(UINT cursor, DWORD buttons, LONG x, LONG y, UINT pressure)
{
    Tablet& t = TheTablet();
    t.pen[0] = cursor;
    t.pen[1] = buttons;
    // The cast keeps the bits: -1 is stored as 0xFFFFFFFF and reads back as -1 in a signed field.
    t.pen[2] = UINT(x);
    t.pen[3] = UINT(y);
    t.pen[4] = pressure;
    t.inProximity = TRUE;
}

// The pen's values are kept, so returning to proximity reports the last packet again.
void QdTabletSetProximity(BOOL inProximity) { TheTablet().inProximity = inProximity; }

// A window that owns several contexts gets one message for each; contexts without an owner are
// skipped.
void QdTabletSendInfoChange()
{
    std::vector<Context*> contexts = TheTablet().contexts;
    for (Context* c : contexts)
        if (c->owner)
            ::SendMessageA(c->owner, WT_INFOCHANGE, 0, MAKELPARAM(WTI_DEVICES, 0));
}

void QdTabletGetState(QdTabletState* state)
{
    if (state)
        *state = TheTablet().state;
}
}
