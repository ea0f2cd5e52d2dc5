// The transfers of one ready signal: native (a packed bitmap per image) or buffered memory
// (strips converted into a WA per image), each image sent to the receiver at once.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "lumbro.h"
#include "lumbro_res.h"
#include "qdwa.h"
#include "session.h"
#include "strips.h"
#include "win/global_block.h"
#include "win/guard.h"
#include "win/image_ref.h"
#include "win/pixel_access.h"

namespace lumbro {

namespace {

// The transfer buffer: moveable memory locked for the whole transfer, else fixed memory.
class TransferBuffer {
public:
    TransferBuffer(const TW_SETUPMEMXFER& sizes)
    {
        if (Allocate(sizes.Preferred, GMEM_MOVEABLE))
            return;
        Allocate(sizes.MinBufSize, GMEM_FIXED);
    }
    TransferBuffer(const TransferBuffer&) = delete;
    TransferBuffer& operator=(const TransferBuffer&) = delete;
    uint8_t* data() const { return lock_ ? lock_->as<uint8_t>() : nullptr; }
    TW_UINT32 size() const { return size_; }

private:
    bool Allocate(TW_UINT32 wanted, UINT flags)
    {
        uint64_t rounded = (uint64_t(wanted) + 3) & ~uint64_t(3);
        if (rounded == 0 || rounded > 0x7FFFFFFF)
            return false;
        win::GlobalBlock block(flags, SIZE_T(rounded));
        if (!block)
            return false;
        block_ = std::move(block);
        lock_.emplace(block_.get());
        if (!lock_->data()) {
            lock_.reset();
            block_.reset();
            return false;
        }
        size_ = TW_UINT32(rounded);
        return true;
    }
    win::GlobalBlock block_;
    std::optional<win::GlobalLockScope> lock_;   // unlocked before the block is freed
    TW_UINT32 size_ = 0;
};

struct RowAccess {
    WAPIX* pixels;
    int height;
};

// A row the library cannot give is left out.
uint8_t* RowOf(void* context, int rowFromTop)
{
    auto* a = static_cast<RowAccess*>(context);
    return win::SafeGetRow(a->height - 1 - rowFromTop, a->pixels);
}

WA* MakeImage(const ImagePlan& plan)
{
    return win::Guard(static_cast<WA*>(nullptr), [&] {
        return new WA(plan.kind, plan.width, plan.height, plan.withPalette ? plan.palette768 : nullptr);
    });
}

// Ends one image; a refused end is followed by a reset, which ends the batch.
TW_UINT16 EndTransfer()
{
    TW_PENDINGXFERS pending{};
    if (CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS) {
        pending.Count = 0;
        CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        return 0;
    }
    return pending.Count;
}

// Gives up the pending images after a failure before the first transfer, so that the
// source is back in its enabled state and can be closed or used again.
void ResetPending()
{
    TW_PENDINGXFERS pending{};
    CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
}

void NativeImage(HWND receiver)
{
    TW_HANDLE handle = nullptr;
    TW_UINT16 rc = CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    if (rc == TWRC_FAILURE) {
        ShowStatus(receiver);
        return;
    }
    WPARAM dib = 0;
    if (rc == TWRC_XFERDONE && reinterpret_cast<UINT_PTR>(handle) >= 32)
        dib = reinterpret_cast<WPARAM>(handle);
    SendMessageA(receiver, WM_TWAIN_DIB, dib, 0);
}

void MemoryImage(HWND receiver, const TW_IMAGEINFO& info, const TransferBuffer& buffer)
{
    const Session& s = State();
    TW_PALETTE8 palette{};
    bool havePalette = NeedsPalette(info) &&
                       CallSource(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette) == TWRC_SUCCESS;
    ImagePlan plan;
    switch (PlanImage(info, havePalette ? &palette : nullptr, s.forceTruecolor, plan)) {
    case PlanResult::Ok: break;
    case PlanResult::NoImage: ShowText(receiver, IDS_OUT_OF_MEMORY); return;
    case PlanResult::Incompatible: ShowText(receiver, IDS_INCOMPATIBLE); return;
    }
    win::ImageRef image(MakeImage(plan));
    if (!image) {
        ShowText(receiver, IDS_OUT_OF_MEMORY);
        return;
    }
    win::PixelAccess pixels(image.get(), 1);
    if (!pixels) {
        ShowText(receiver, IDS_OUT_OF_MEMORY);
        return;
    }
    RowAccess rows{pixels.get(), plan.height};
    StripScratch scratch;

    // A source that never finishes would keep us here: no image needs more strips than
    // it has pixels.
    const int64_t maxStrips = int64_t(plan.width) * plan.height + 1;
    for (int64_t strips = 0;; ++strips) {
        if (strips > maxStrips) {
            ShowText(receiver, IDS_INCOMPATIBLE);
            return;
        }
        TW_IMAGEMEMXFER strip{};
        strip.BytesWritten = buffer.size();
        strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        strip.Memory.Length = buffer.size();
        strip.Memory.TheMem = buffer.data();
        TW_UINT16 rc = CallSource(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        if (rc == TWRC_FAILURE) {
            ShowStatus(receiver);
            return;
        }
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
            SendMessageA(receiver, WM_TWAIN_IMAGE, 0, 0);  // cancelled
            return;
        }
        // Our own buffer is no longer than we made it, whatever the record says.
        if (strip.Memory.TheMem == buffer.data())
            strip.Memory.Length = std::min(strip.Memory.Length, buffer.size());
        const bool byHandle = !(strip.Memory.Flags & TWMF_POINTER);
        StripResult converted;
        {
            win::GlobalLockScope lock(byHandle ? static_cast<HGLOBAL>(strip.Memory.TheMem) : nullptr);
            const uint8_t* memory = byHandle ? lock.as<const uint8_t>() : static_cast<const uint8_t*>(strip.Memory.TheMem);
            converted = ConvertStrip(plan, strip, memory, RowOf, &rows, scratch);
        }
        if (converted != StripResult::Ok) {
            ShowText(receiver, converted == StripResult::Compressed ? IDS_COMPRESSED : IDS_INCOMPATIBLE);
            return;
        }
        if (rc == TWRC_XFERDONE) {
            pixels.reset();  // the accessor goes before the image changes hands
            SendMessageA(receiver, WM_TWAIN_IMAGE, reinterpret_cast<WPARAM>(image.release()),
                         plan.messageKind);
            return;
        }
    }
}

}  // namespace

void RunTransfers(HWND receiver)
{
    Session& s = State();
    s.transferring = true;
    struct Done {
        Session& s;
        ~Done() { s.transferring = false; }
    } done{s};

    TW_IMAGEINFO info{};
    if (CallSource(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) {
        ShowStatus(receiver);
        ResetPending();
        return;
    }
    bool native = s.nativeTransfer;
    TW_SETUPMEMXFER sizes{};
    if (!native) {
        TW_UINT16 rc = CallSource(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &sizes);
        if (rc == TWRC_FAILURE || (rc == TWRC_SUCCESS && (sizes.Preferred == 0 || sizes.MaxBufSize == 0))) {
            native = true;
        } else if (rc != TWRC_SUCCESS) {
            ShowStatus(receiver);
            ResetPending();
            return;
        }
    }
    if (native) {
        do
            NativeImage(receiver);
        while (EndTransfer() != 0);
    } else {
        TransferBuffer buffer(sizes);
        if (!buffer.data()) {
            ShowText(receiver, IDS_OUT_OF_MEMORY);
            ResetPending();
            return;
        }
        bool first = true;
        do {
            // Each further image describes itself anew.
            if (!first && CallSource(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) {
                ShowStatus(receiver);
                continue;
            }
            first = false;
            MemoryImage(receiver, info, buffer);
        } while (EndTransfer() != 0);
    }
    if (s.modalUi || s.closeRequested)
        Teardown(receiver);
}

}  // namespace lumbro
