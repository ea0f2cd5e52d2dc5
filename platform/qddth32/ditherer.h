// Row ditherers: one input row in, one palette index byte per pixel out. Rows arrive one
// after another; error diffusion carries its error and the screens their row phase from
// one call to the next.
#pragma once

#include "colour.h"
#include "nearest.h"

#include <memory>
#include <vector>

namespace qddth {

enum class InputMode { Grey = 0, Bgr = 1 };

class Ditherer {
public:
    virtual ~Ditherer() = default;
    // `in` holds width grey bytes or width blue-green-red triples; `out` receives width bytes.
    virtual void Row(const uint8_t* in, uint8_t* out) = 0;
    size_t width() const { return width_; }

protected:
    explicit Ditherer(InputMode mode, size_t width) : mode_(mode), width_(width) {}
    InputMode mode_;
    size_t width_;
    unsigned row_ = 0;
};

// Two colours: a grey threshold, error diffusion or one of the screens (pattern 0..20).
// Light pixels get `lightIndex`, dark ones `darkIndex`.
class TwoColourDitherer : public Ditherer {
public:
    TwoColourDitherer(InputMode mode, size_t width, int pattern, uint8_t darkIndex, uint8_t lightIndex);
    void Row(const uint8_t* in, uint8_t* out) override;

private:
    void Screen(const uint8_t* grey, uint8_t* out);
    void Diffuse(const uint8_t* grey, uint8_t* out);

    int pattern_;
    uint8_t dark_, light_;
    std::vector<uint8_t> grey_;
    std::vector<int> errThis_, errNext_;
};

// Any palette: the nearest entry for each pixel, or Floyd-Steinberg error diffusion on a
// serpentine path.
class PaletteDitherer : public Ditherer {
public:
    PaletteDitherer(InputMode mode, size_t width, std::shared_ptr<NearestColour> nearest, bool diffuse);
    void Row(const uint8_t* in, uint8_t* out) override;

private:
    void Map(const uint8_t* bgr, uint8_t* out);
    void Diffuse(const uint8_t* bgr, uint8_t* out);
    const uint8_t* Strength(const uint8_t* bgr);

    std::shared_ptr<NearestColour> nearest_;
    bool diffuse_;
    std::vector<uint8_t> bgr_;
    std::vector<int> errThis_, errNext_;  // three channels per pixel, one guard pixel each side
    std::vector<uint8_t> strength_;       // share of each pixel's error passed on, in 16ths
    std::vector<uint8_t> above_;          // the previous input row
};

// The light and dark entries of a two-colour palette (by grey level; 1 and 0 without one,
// both 0 for a palette of one entry).
void LightAndDark(const std::vector<Rgb>& palette, uint8_t& dark, uint8_t& light);

}  // namespace qddth
