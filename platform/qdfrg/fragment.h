// The fragment object behind an LPFRG handle and the operations the exports build on.
#pragma once

#include "qdfrg.h"
#include "raster.h"
#include "win/guard.h"
#include "win/image_ref.h"

#include <utility>
#include <vector>

struct QDFRAGMENT {
    int refs = 1;
    int type = FRG_EMPTY;
    bool inverted = false;           // the fragment's own flag
    qdfrg::Box box;                  // rectangle, ellipse, mask: its rectangle
    std::vector<POINT> points;       // polygon
    win::ImageRef mask;              // mask: the coverage image, one reference
    std::vector<std::pair<int, QDFRAGMENT*>> items;   // combination: owned copies

    QDFRAGMENT() = default;
    QDFRAGMENT(const QDFRAGMENT&) = delete;
    QDFRAGMENT& operator=(const QDFRAGMENT&) = delete;
    ~QDFRAGMENT();
};

namespace qdfrg {

// Counts every change of any fragment, so outlines know when to look again.
unsigned ChangeCount();
void NoteChange();

// A deep copy; throws std::bad_alloc or WAError.
QDFRAGMENT* Copy(const QDFRAGMENT* f);
void Release(QDFRAGMENT* f);

// What a fragment selects: bounded (the selection lies in box) or co-bounded (everything
// outside box is selected).
struct Extent {
    bool co = false;
    Box box;
};
Extent SelectionExtent(const QDFRAGMENT* f);
// The rectangle of the shape as reported (inversion not applied).
Box ShapeBox(const QDFRAGMENT* f);
// The inversion as reported: a co-bounded combination shows its complement inverted.
bool ReportedInverted(const QDFRAGMENT* f);
bool Selects(const QDFRAGMENT* f, int x, int y);
void Offset(QDFRAGMENT* f, int dx, int dy);

// Draws the reported shape over the raster (max with what it holds).
void DrawShape(const QDFRAGMENT* f, const Raster& r);

// Owned coverage rows over a box, zero-filled.
class RowBuffer {
public:
    explicit RowBuffer(const Box& box);
    Raster raster() const { return Raster{box_, rows_.data()}; }
private:
    Box box_;
    std::vector<uint8_t> bits_;
    std::vector<uint8_t*> rows_;
};

// Row pointers of an 8-bit image placed with its row 0 at y.
std::vector<uint8_t*> RowsOf(WA* image);

// Runs an export's body; any exception becomes the failure result.
using win::Guard;

}  // namespace qdfrg
