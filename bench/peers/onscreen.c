/* Times a program from its start until something is on the screen: starts the command, then
 * looks every two milliseconds and prints the time when it is there.
 *   onscreen TIMEOUT_MS green X0 Y0 X1 Y1 command [args...]
 *       most points of a grid over that rectangle show the test picture's green (the picture
 *       open.sh makes is green with a texture all over, so wherever a program puts it, the
 *       points over it turn green);
 *   onscreen TIMEOUT_MS title TEXT command [args...]
 *       a top-level window whose name holds TEXT is shown.
 * Prints "onscreen <ms>" or "onscreen timeout"; leaves the program running (the caller ends
 * it). */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "peer.h"

enum { kGrid = 4 };

static int Green(unsigned long pixel, const XImage* image)
{
    const unsigned r = (unsigned)((pixel & image->red_mask) >> 16) & 0xFF;
    const unsigned g = (unsigned)((pixel & image->green_mask) >> 8) & 0xFF;
    const unsigned b = (unsigned)(pixel & image->blue_mask) & 0xFF;
    return g > r + 60 && g > b + 60;
}

static int GridIsGreen(Display* display, Window root, int x0, int y0, int x1, int y1)
{
    int green = 0;
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            const int x = x0 + (x1 - x0) * i / (kGrid - 1), y = y0 + (y1 - y0) * j / (kGrid - 1);
            XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
            if (image) {
                green += Green(XGetPixel(image, 0, 0), image);
                XDestroyImage(image);
            }
        }
    return green >= kGrid * kGrid * 3 / 4;
}

/* Windows come and go while the tree is read: a window gone in between is not an error. */
static int IgnoreError(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

static int WindowShown(Display* display, Window root, const char* text)
{
    Window parent, rootBack, *children = NULL;
    unsigned count = 0;
    int found = 0;
    if (!XQueryTree(display, root, &rootBack, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = NULL;
        XWindowAttributes a;
        if (XFetchName(display, children[i], &name) && name) {
            found = strstr(name, text) && XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable;
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

int main(int argc, char** argv)
{
    const int green = argc >= 8 && strcmp(argv[2], "green") == 0;
    const int title = argc >= 5 && strcmp(argv[2], "title") == 0;
    if (!green && !title) {
        fprintf(stderr, "usage: onscreen TIMEOUT_MS green X0 Y0 X1 Y1 command [args...]\n"
                        "       onscreen TIMEOUT_MS title TEXT command [args...]\n");
        return 2;
    }
    const double timeout = atof(argv[1]);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    char** command = argv + 4;
    if (green) {
        x0 = atoi(argv[3]), y0 = atoi(argv[4]), x1 = atoi(argv[5]), y1 = atoi(argv[6]);
        command = argv + 7;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "onscreen: no display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreError);
    const Window root = DefaultRootWindow(display);
    const double start = peer_now_ms();
    const pid_t child = fork();
    if (child == 0) {
        /* The program does not hold the caller's output open once this has printed. */
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execvp(command[0], command);
        _exit(127);
    }
    const struct timespec pause = {0, 2000000};
    for (;;) {
        const int there = green ? GridIsGreen(display, root, x0, y0, x1, y1) : WindowShown(display, root, argv[3]);
        const double now = peer_now_ms() - start;
        if (there) {
            printf("onscreen %.1f\n", now);
            break;
        }
        if (now > timeout) {
            printf("onscreen timeout\n");
            break;
        }
        nanosleep(&pause, NULL);
    }
    XCloseDisplay(display);
    return 0;
}
