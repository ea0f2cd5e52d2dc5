/* Peer of side-codecs' PNG save: qdbench's picture saved by libvips (over the same libpng
 * and zlib versions as ours) at compression 6 with every filter tried, one thread. */
#include <vips/vips.h>

#include "peer.h"

enum { W = 4000, H = 3000 };

static void Save(void* p)
{
    VipsImage* image = p;
    if (vips_pngsave(image, "/tmp/qdbench_peers/peer.png", "compression", 6, "filter", VIPS_FOREIGN_PNG_FILTER_ALL,
                     "strip", TRUE, NULL) != 0) {
        fprintf(stderr, "save: %s\n", vips_error_buffer());
        exit(1);
    }
}

int main(int argc, char** argv)
{
    (void)argc;
    if (VIPS_INIT(argv[0]))
        return 1;
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    size_t n;
    unsigned char* rgb = peer_read("photo4000x3000.rgb", &n);
    if (n != (size_t)W * H * 3)
        return 2;
    VipsImage* image = vips_image_new_from_memory(rgb, n, W, H, 3, VIPS_FORMAT_UCHAR);
    peer_run("side-pngsave peer", Save, image, 5);
    g_object_unref(image);
    free(rgb);
    vips_shutdown();
    return 0;
}
