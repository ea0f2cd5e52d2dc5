// A stand-in for the program that shows web pages: it writes the command line it was
// started with to the file named by QD_PAGE_LOG and ends.
#include <windows.h>

#include <cstdio>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    char path[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("QD_PAGE_LOG", path, MAX_PATH))
        return 1;
    FILE* f = fopen(path, "wb");
    if (!f)
        return 1;
    fputs(GetCommandLineA(), f);
    fclose(f);
    return 0;
}
