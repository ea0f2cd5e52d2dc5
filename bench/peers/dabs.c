/* Peer of side-dabs: 20,000 dabs of qdbench's 50 x 50 soft round coverage painted in one
 * colour through cairo's masked paint (an A8 surface as the mask) into a 4000 x 3000
 * image surface, at the same centres. */
#include <cairo.h>

#include "peer.h"

enum { W = 4000, H = 3000, SIZE = 50, DABS = 20000 };

struct Job {
    cairo_t* cr;
    cairo_surface_t* dab;
};

static void Stroke(void* p)
{
    struct Job* j = p;
    for (int i = 0; i < DABS; ++i) {
        int x = 40 + (i * 7) % (W - 80), y = 40 + (i * 13) % (H - 80);
        cairo_mask_surface(j->cr, j->dab, x - SIZE / 2, y - SIZE / 2);
    }
    cairo_surface_flush(cairo_get_target(j->cr));
}

int main(void)
{
    size_t n;
    unsigned char* coverage = peer_read("dab50.raw", &n);
    if (n != SIZE * SIZE)
        return 2;
    cairo_surface_t* dab = cairo_image_surface_create(CAIRO_FORMAT_A8, SIZE, SIZE);
    unsigned char* d = cairo_image_surface_get_data(dab);
    int ds = cairo_image_surface_get_stride(dab);
    cairo_surface_flush(dab);
    for (int r = 0; r < SIZE; ++r)
        memcpy(d + r * ds, coverage + r * SIZE, SIZE);
    cairo_surface_mark_dirty(dab);

    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 200 / 255.0, 200 / 255.0, 200 / 255.0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 10 / 255.0, 120 / 255.0, 230 / 255.0);
    struct Job j = {cr, dab};
    peer_run("side-dabs peer", Stroke, &j, 5);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    cairo_surface_destroy(dab);
    free(coverage);
    return 0;
}
