// Arithmetic of the image view and its scroll base: zoom percentage and title suffix,
// fitting a view to an image, the scroll point kept across a zoom, the scroll bars a
// document needs, and mouse points clamped into the image. Plain code, no windows.h.
#pragma once

#include <string>

// Ceiling of 100 * window width / image width.
int ZoomPercent(int windowWidth, int imageWidth);
// The title without an earlier trailing " (nn%)" suffix, with " (p%)" appended.
std::string TitleWithZoom(const std::string& title, int percent);
// Window size showing a W x H image in a cw x ch client: 1:1 when it fits, else the
// largest size of the image's proportions.
void FitImageToClient(int imageWidth, int imageHeight, int* clientWidth, int* clientHeight);
// True when num:den makes either side wider than 32000 window pixels.
bool ZoomTooBig(int num, int den, int imageWidth, int imageHeight);
// Scroll position at num:den that keeps the image point under (x, y) of the old zoomed size.
void ZoomScrollPosition(int num, int den, int imageWidth, int imageHeight, int oldZoomedWidth,
                        int oldZoomedHeight, int* x, int* y);

// Scroll bars for a total size in a client area (given without bars; bar sizes are those of
// the system plus the border rule of the scroll base). Range per axis is total - client
// (0 when the document fits); `centre` then places the document at range / 2 (negative).
struct ScrollBarPlan {
    bool horizontal = false;
    bool vertical = false;
    int rangeX = 0;
    int rangeY = 0;
    int posX = 0;
    int posY = 0;
};
ScrollBarPlan PlanScrollBars(int clientWidth, int clientHeight, int totalWidth, int totalHeight, int vbarWidth,
                             int hbarHeight, int currentX, int currentY, bool centre);

// A point of image coordinates clamped into [0, W-1] x [0, H-1]; true when it moved.
bool ClampToImage(int imageWidth, int imageHeight, int* x, int* y);
