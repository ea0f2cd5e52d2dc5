// Language probe for the tests of the language unit: runs from a folder of its own (where
// the test puts QDLANGSP.INI), and writes the chosen language and some loaded strings to
// the file named first on its command line, one line each:
//   language <hex>      then, per string asked, <id>/<buffer size> <result>:<text>
// With a second argument "rewrite" it changes QDLANGSP.INI after the first choice and asks
// for the language again.
#include "qdlang.h"

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    FILE* out = fopen(argv[1], "w");
    if (!out)
        return 3;
    HMODULE self = GetModuleHandleA(nullptr);
    fprintf(out, "language %04x\n", GetUILanguage(self));
    static const struct { UINT id; int size; } kAsks[] = {{1, 64}, {2, 64}, {3, 64}, {20, 64}, {1, 4}, {20, 4}};
    for (const auto& ask : kAsks) {
        char text[64];
        memset(text, 'x', sizeof text);
        text[sizeof text - 1] = 0;
        int n = LoadLangString(self, ask.id, text, ask.size);
        fprintf(out, "%u/%d %d:%s\n", ask.id, ask.size, n, text);
    }
    if (argc > 2 && strcmp(argv[2], "rewrite") == 0) {
        char ini[MAX_PATH];
        GetModuleFileNameA(nullptr, ini, MAX_PATH);
        strcpy(strrchr(ini, '\\') + 1, "QDLANGSP.INI");
        WritePrivateProfileStringA("FORCELANGUAGE", "LANGUAGE", "7", ini);
        fprintf(out, "language %04x\n", GetUILanguage(self));
    }
    fclose(out);
    return 0;
}
