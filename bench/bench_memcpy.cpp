// The floor for pixel work: copying a 4000 x 3000 truecolor image row by row.
#include "bench.h"
#include "cases.h"

#include <cstring>
#include <vector>

void BenchMemcpy()
{
    const int w = 4000, h = 3000, stride = (w * 3 + 3) & ~3;
    std::vector<unsigned char> a(size_t(stride) * h, 7), b(size_t(stride) * h);
    qdbench::Run("memcpy 4000x3000 rgb rows", int64_t(w) * h, [&] {
        for (int y = 0; y < h; ++y)
            memcpy(&b[size_t(y) * stride], &a[size_t(y) * stride], size_t(stride));
    });
}
