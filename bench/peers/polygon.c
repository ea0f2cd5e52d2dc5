/* Peer of side-polygon: qdbench's 1000-point star filled even-odd into a cleared
 * 4000 x 3000 A8 cairo surface, without antialiasing (our mask's pixel-centre coverage)
 * and with cairo's default antialiasing. */
#include <cairo.h>

#include "peer.h"

enum { W = 4000, H = 3000 };

struct Job {
    cairo_t* cr;
    cairo_surface_t* mask;
    int* pts;
    int count;
};

static void Fill(void* p)
{
    struct Job* j = p;
    cairo_surface_flush(j->mask);
    /* Direct writes to the surface's memory have to sit between the flush and the mark_dirty, so
       that cairo neither has drawing pending nor trusts an old copy. The size is stride times H
       because a row may be padded beyond W bytes. */
    memset(cairo_image_surface_get_data(j->mask), 0, (size_t)cairo_image_surface_get_stride(j->mask) * H);
    cairo_surface_mark_dirty(j->mask);
    cairo_new_path(j->cr);
    cairo_move_to(j->cr, j->pts[0], j->pts[1]);
    for (int i = 1; i < j->count; ++i)
        cairo_line_to(j->cr, j->pts[2 * i], j->pts[2 * i + 1]);
    cairo_close_path(j->cr);
    cairo_fill(j->cr);
    /* Finishes pending drawing inside the timed call, so that its cost is counted. */
    cairo_surface_flush(j->mask);
}

int main(void)
{
    size_t n;
    char* text = (char*)peer_read("star1000.txt", &n);
    int* pts = malloc(sizeof(int) * 2 * 4096);
    int count = 0;
    char* s = text;
    while (count < 4096) {
        char* end;
        long x = strtol(s, &end, 10);
        /* strtol leaves end at s when it finds no number, which is how the list ends at the zero
           byte peer_read appends. An x without a y is dropped, as count has not moved yet. */
        if (end == s)
            break;
        s = end;
        long y = strtol(s, &end, 10);
        if (end == s)
            break;
        s = end;
        pts[2 * count] = (int)x;
        pts[2 * count + 1] = (int)y;
        ++count;
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, W, H);
    cairo_t* cr = cairo_create(mask);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    struct Job j = {cr, mask, pts, count};
    /* The job holds this same context, so changing its antialiasing between the runs is enough to
       switch what Fill measures. */
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    peer_run("side-polygon peer", Fill, &j, 5);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    peer_run("side-polygon peer antialiased", Fill, &j, 5);
    cairo_destroy(cr);
    cairo_surface_destroy(mask);
    free(pts);
    free(text);
    return 0;
}
