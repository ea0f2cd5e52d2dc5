/* Peer of side-palette: qdbench's four processed rows (colours that change every pixel)
 * composited row by row into a 4000 x 3000 8-bit indexed pixman image of the 216-colour
 * cube. pixman's indexed images look colours up in a 15-bit table (five bits a channel),
 * filled here with each entry's nearest cube colour: lossy, where ours is exact. */
#include <pixman.h>

#include "peer.h"

enum { W = 4000, H = 3000 };

static pixman_indexed_t indexed;

struct Job {
    pixman_image_t* src;
    pixman_image_t* dst;
};

static void HandBack(void* p)
{
    struct Job* j = p;
    for (int y = 0; y < H; ++y)
        pixman_image_composite32(PIXMAN_OP_SRC, j->src, NULL, j->dst, 0, y % 4, 0, 0, 0, y, W, 1);
}

int main(void)
{
    uint32_t* rows = malloc(sizeof(uint32_t) * W * 4);
    for (int i = 0; i < W * 4; ++i) {
        uint32_t r = (uint32_t)(i * 37) & 0xFF, g = (uint32_t)((i / 7) * 51) & 0xFF, b = 0x66;
        rows[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
    int cube[216][3];
    for (int i = 0; i < 216; ++i) {
        cube[i][0] = i / 36 * 51;
        cube[i][1] = i / 6 % 6 * 51;
        cube[i][2] = i % 6 * 51;
        indexed.rgba[i] = 0xFF000000u | (uint32_t)cube[i][0] << 16 | (uint32_t)cube[i][1] << 8 | (uint32_t)cube[i][2];
    }
    for (int k = 0; k < 32768; ++k) {
        int r = (k >> 10 & 31) * 255 / 31, g = (k >> 5 & 31) * 255 / 31, b = (k & 31) * 255 / 31;
        int best = 0, bestD = 1 << 30;
        for (int i = 0; i < 216; ++i) {
            int dr = cube[i][0] - r, dg = cube[i][1] - g, db = cube[i][2] - b;
            int d = dr * dr + dg * dg + db * db;
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        indexed.ent[k] = (uint8_t)best;
    }
    uint8_t* bits = malloc((size_t)W * H);
    struct Job j;
    j.src = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, 4, rows, W * 4);
    j.dst = pixman_image_create_bits(PIXMAN_c8, W, H, (uint32_t*)bits, W);
    pixman_image_set_indexed(j.dst, &indexed);
    peer_run("side-palette peer", HandBack, &j, 5);
    pixman_image_unref(j.src);
    pixman_image_unref(j.dst);
    free(bits);
    free(rows);
    return 0;
}
