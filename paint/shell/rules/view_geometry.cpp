// View and scroll arithmetic.
#include "view_geometry.h"

#include <algorithm>
#include <cstdio>

int ZoomPercent(int windowWidth, int imageWidth)
{
    if (imageWidth <= 0)
        return 0;
    // Adding imageWidth - 1 rounds the quotient up: a window of 100 over an image of 300 gives
    // 10299 / 300 = 34, not 33.
    return int((100LL * windowWidth + imageWidth - 1) / imageWidth);
}

std::string TitleWithZoom(const std::string& title, int percent)
{
    std::string base = title;
    // Only the suffix added here, " (digits%)" at the very end, goes: a file named
    // "scan (2).bmp" keeps its name.
    const size_t n = base.size();
    // Five characters is the shortest possible suffix, as in " (5%)", and the test also keeps the
    // indexes below from running under 0.
    if (n >= 5 && base[n - 1] == ')' && base[n - 2] == '%') {
        size_t digits = n - 2;
        while (digits > 0 && base[digits - 1] >= '0' && base[digits - 1] <= '9')
            --digits;
        // digits is now the index of the first digit. For "a (50%)" it is 3, the bracket and the
        // blank stand at 2 and 1, and the erase leaves "a". Without a digit, as in " (%)", the
        // title stays whole.
        if (digits < n - 2 && digits >= 2 && base[digits - 1] == '(' && base[digits - 2] == ' ')
            base.erase(digits - 2);
    }
    char suffix[32];
    snprintf(suffix, sizeof suffix, " (%d%%)", percent);
    return base + suffix;
}

void FitImageToClient(int imageWidth, int imageHeight, int* clientWidth, int* clientHeight)
{
    const long long w = imageWidth, h = imageHeight, cw = *clientWidth, ch = *clientHeight;
    if (w <= 0 || h <= 0)
        return;
    // The later branches compare proportions by cross-multiplying, so no fraction is lost. An
    // image of 400 x 200 in a client of 100 x 100 gives 20000 against 40000: the width limits, and
    // the height becomes 200 * 100 / 400 = 50.
    if (cw >= w && ch >= h) {
        *clientWidth = imageWidth;
        *clientHeight = imageHeight;
    } else if (h * cw > w * ch) {
        *clientWidth = int(w * ch / h);
    } else {
        *clientHeight = int(h * cw / w);
    }
}

bool ZoomTooBig(int num, int den, int imageWidth, int imageHeight)
{
    // An unusable ratio counts as too big, which also keeps a zero den out of the divisions below.
    if (den <= 0 || num <= 0)
        return true;
    return 1LL * num * imageHeight / den > 32000 || 1LL * num * imageWidth / den > 32000;
}

void ZoomScrollPosition(int num, int den, int imageWidth, int imageHeight, int oldZoomedWidth,
                        int oldZoomedHeight, int* x, int* y)
{
    // A negative position is a centring offset, not a scroll distance, and counts as 0.
    const long long sx = std::max(*x, 0), sy = std::max(*y, 0);
    // The position passes through whole image pixels: 51 of 200 zoomed pixels over a 100-pixel
    // image is pixel 25, which at 4:1 becomes 100. den must not be 0.
    const long long ix = oldZoomedWidth > 0 ? imageWidth * sx / oldZoomedWidth : 0;
    const long long iy = oldZoomedHeight > 0 ? imageHeight * sy / oldZoomedHeight : 0;
    *x = int(num * ix / den);
    *y = int(num * iy / den);
}

ScrollBarPlan PlanScrollBars(int clientWidth, int clientHeight, int totalWidth, int totalHeight, int vbarWidth,
                             int hbarHeight, int currentX, int currentY, bool centre)
{
    ScrollBarPlan p;
    int cw = clientWidth, ch = clientHeight;
    // Each bar can make the other necessary. With a client of 100 x 100, a total of 95 x 200 and a
    // vertical bar 10 wide, the width fits only until the vertical bar appears, so both are shown.
    p.horizontal = cw < totalWidth || (cw < totalWidth + vbarWidth && ch < totalHeight);
    p.vertical = ch < totalHeight || (ch < totalHeight + hbarHeight && cw < totalWidth);
    // The horizontal bar costs height and the vertical one width, so the ranges must be computed
    // after both subtractions.
    if (p.horizontal)
        ch -= hbarHeight;
    if (p.vertical)
        cw -= vbarWidth;
    p.rangeX = totalWidth - cw;
    p.rangeY = totalHeight - ch;
    // The range is changed through the reference, so the centred position has to be taken first: a
    // total of 60 in 100 gives range -40, position -20 and then range 0.
    auto place = [centre](int& range, int current) {
        if (range <= 0) {
            const int pos = centre ? range / 2 : 0;
            range = 0;
            return pos;
        }
        return std::min(std::max(current, 0), range);
    };
    p.posX = place(p.rangeX, currentX);
    p.posY = place(p.rangeY, currentY);
    return p;
}

bool ClampToImage(int imageWidth, int imageHeight, int* x, int* y)
{
    // The inner max keeps the upper bound at 0 for an image without pixels, where the point ends
    // up at 0.
    const int cx = std::min(std::max(*x, 0), std::max(imageWidth - 1, 0));
    const int cy = std::min(std::max(*y, 0), std::max(imageHeight - 1, 0));
    // Compared before the results are written back, since the pointers still hold the original
    // point here.
    const bool moved = cx != *x || cy != *y;
    *x = cx;
    *y = cy;
    return moved;
}
