// Start-up and settings rules of dravel that need no window.
#include "app_rules.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>

bool StartMaximized(bool maximized, int x, int y, int width, int height, int screenWidth, int screenHeight)
{
    if (width <= 0 || height <= 0)
        return true;
    if (x >= screenWidth || y >= screenHeight)
        return true;
    return maximized;
}

namespace {
// One axis: a window [from, from + length) that misses [lo, hi) entirely starts at the
// nearest place inside it (at lo when it is longer than the screen).
long long OntoAxis(long long from, long long length, long long lo, long long hi)
{
    if (from + length > lo && from < hi)
        return from;
    const long long last = hi - length > lo ? hi - length : lo;
    return from < lo ? lo : last;
}
}  // namespace

void PlaceOnScreen(int* x, int* y, int width, int height, long left, long top, long right, long bottom)
{
    // 64-bit sums: saved values can be anything an int holds.
    const long long w = width > 0 ? width : 0, h = height > 0 ? height : 0;
    const bool seenX = *x + w > left && *x < right;
    const bool seenY = *y + h > top && *y < bottom;
    if (seenX && seenY)
        return;
    *x = int(OntoAxis(*x, w, left, right));
    *y = int(OntoAxis(*y, h, top, bottom));
}

int ValidRulerUnit(int unit) { return unit >= 0 && unit <= 3 ? unit : 0; }

int ValidColourChannel(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

int ValidInterfaceLevel(int level) { return level < -1 ? -1 : level > 2 ? 2 : level; }

int ValidFlag(int value) { return value != 0 ? 1 : 0; }

int ValidEdgeDegree(int degree) { return degree == 5 || degree == 10 || degree == 20 ? degree : 0; }

std::string PluginFolder(const std::string& programFolder, const std::string& setting)
{
    if (setting.empty())
        return std::string();
    if (setting.size() >= 2 && setting[1] == ':')
        return setting;
    return programFolder + setting;
}

std::string SettingsPathFor(const std::string& modulePath)
{
    size_t dot = modulePath.find_last_of('.');
    size_t slash = modulePath.find_last_of('\\');
    std::string base = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                           ? modulePath : modulePath.substr(0, dot);
    return base + ".INI";
}

int ReadNextTip(FILE* file, std::string& out, int* rewindFailed)
{
    out.clear();
    if (rewindFailed)
        *rewindFailed = 0;
    if (!file)
        return 0;
    char line[1000];
    // A file without a tip must not keep the reader going round: after one rewind and a
    // full pass that found nothing, give up.
    int rewinds = 0;
    for (;;) {
        if (!fgets(line, sizeof line, file)) {
            if (fseek(file, 0, SEEK_SET) != 0) {
                if (rewindFailed)
                    *rewindFailed = 1;
                return 0;
            }
            if (++rewinds > 1)
                return 0;
            continue;
        }
        if (line[0] == ' ' || line[0] == '\t' || line[0] == '\n' || line[0] == '\r' || line[0] == ';' ||
            line[0] == '\0')
            continue;
        out = line;
        if (out.size() >= 2 && out[out.size() - 2] == '\r')
            out.erase(out.size() - 2, 1);
        return 1;
    }
}

std::string FileTimeStamp(const char* path)
{
    struct _stat st {};
    if (_stat(path, &st) != 0)
        return std::string();
    time_t t = st.st_mtime;
    const char* text = ctime(&t);
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
        s.pop_back();
    return s;
}

int ClampNewImageSide(int entered)
{
    unsigned value = unsigned(entered);
    if (value == 0)
        return 1;
    return value > 99999u ? 99999 : int(value);
}

int ClampNewImageResolution(int entered)
{
    unsigned value = unsigned(entered);
    if (value == 0)
        return 1;
    return value > 65535u ? 65535 : int(value);
}
