// The module's pseudo-random generator: one 32-bit state, 214013 / 2531011, draws of
// 0..32767. The module keeps one for all its filters and never reseeds it; tests make
// their own.
#pragma once

#include <cstdint>

namespace zenbor {

class Rnd {
public:
    explicit Rnd(uint32_t seed = 1) : state_(seed) {}
    int operator()()
    {
        state_ = state_ * 214013u + 2531011u;
        return int((state_ >> 16) & 32767u);
    }
    uint32_t state() const { return state_; }

private:
    uint32_t state_;
};

// The module's own generator (starts at 1 when the module is loaded).
Rnd& ModuleRnd();

}  // namespace zenbor
