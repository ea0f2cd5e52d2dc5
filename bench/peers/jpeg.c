/* Peer of side-codecs' JPEG load: qdbench's JPEG file decoded from memory by the JPEG
 * library's own simple interface into bottom-up BGR rows (our image's layout), as its
 * benchmark tool does: the file is read once, outside the timing. Printed twice: into one
 * buffer kept over the runs (the library's own benchmark) and into a new buffer each run,
 * as a load makes a new image (the pages of a new block are touched for the first time). */
#include <turbojpeg.h>

#include "peer.h"

struct Job {
    tjhandle tj;
    unsigned char* file;
    size_t size;
    unsigned char* out;
    int w, h;
};

static void Decode(void* p)
{
    struct Job* j = p;
    if (!j->out) {
        unsigned char* fresh = malloc((size_t)j->w * 3 * j->h);
        j->out = fresh;
        Decode(p);
        free(fresh);
        j->out = NULL;
        return;
    }
    if (tjDecompress2(j->tj, j->file, (unsigned long)j->size, j->out, j->w, 0, j->h, TJPF_BGR, TJFLAG_BOTTOMUP) != 0) {
        fprintf(stderr, "decode: %s\n", tjGetErrorStr2(j->tj));
        exit(1);
    }
}

int main(void)
{
    struct Job j;
    j.file = peer_read("photo.jpg", &j.size);
    j.tj = tjInitDecompress();
    int sub, cs;
    if (tjDecompressHeader3(j.tj, j.file, (unsigned long)j.size, &j.w, &j.h, &sub, &cs) != 0)
        return 1;
    j.out = malloc((size_t)j.w * 3 * j.h);
    peer_run("side-jpegload peer", Decode, &j, 5);
    free(j.out);
    j.out = NULL;
    peer_run("side-jpegload peer new buffer", Decode, &j, 5);
    tjDestroy(j.tj);
    free(j.file);
    return 0;
}
