// The language unit: QDLANGSP.INI beside the main program chooses the language of the
// strings, once per process. The probe program runs from a folder of its own with each
// INI text and reports what it chose and loaded.
#include <gtest/gtest.h>

#include "qdtest.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Text in the ANSI code page of this process (the probe converts the same way).
std::string Ansi(const wchar_t* text)
{
    char out[256] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out, nullptr, nullptr);
    return out;
}

std::vector<std::string> Probe(const char* ini, bool rewrite = false)
{
    qdtest::TempDir dir;
    std::string exe = dir.file("qdlangprobe.exe");
    EXPECT_TRUE(CopyFileA((qdtest::BinDir() + "\\qdlangprobe.exe").c_str(), exe.c_str(), FALSE));
    if (ini) {
        EXPECT_TRUE(qdtest::WriteFileBytes(dir.file("QDLANGSP.INI"), std::vector<uint8_t>(ini, ini + strlen(ini))));
    }
    std::string out = dir.file("out.txt");
    qdtest::Process p;
    EXPECT_TRUE(p.Start(exe, "\"" + out + "\"" + (rewrite ? " rewrite" : ""), dir.path()));
    EXPECT_EQ(p.Wait(), 0);
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Hex(unsigned v)
{
    char text[16];
    snprintf(text, sizeof text, "language %04x", v);
    return text;
}

struct LanguageCase {
    const char* name;
    const char* ini;           // null: no file
    int language;              // -1: the system's default
    std::vector<std::string> strings;  // lines for ids 1, 2, 3, 20 (64 bytes), 1 and 20 (4 bytes)
};

TEST(LanguageUnit, QdlangspIniChoosesTheStrings)
{
    const std::string ru1 = Ansi(L"RU \x041F\x0440\x0438\x0432\x0435\x0442");
    const std::string ru3 = Ansi(L"RU \x0442\x0440\x0438");
    const std::vector<std::string> english = {"1/64 5:Hello", "2/64 12:Only English", "3/64 13:English three",
                                              "20/64 16:Fallback English", "1/4 3:Hel", "20/4 3:Fal"};
    const LanguageCase cases[] = {
        {"Russian alone", "[FORCELANGUAGE]\r\nLANGUAGE=25\r\n", 0x0019,
         {"1/64 " + std::to_string(ru1.size()) + ":" + ru1,
          "2/64 0:",                            // empty in the Russian block: no fallback
          "3/64 " + std::to_string(ru3.size()) + ":" + ru3,
          "20/64 16:Fallback English",          // no Russian block: the ordinary loader
          "1/4 0:",                             // too long for the buffer: empty
          "20/4 3:Fal"}},
        {"no file", nullptr, -1, english},
        {"empty entry", "[FORCELANGUAGE]\r\nLANGUAGE=\r\nSUBLANGUAGE=\r\n", -1, english},
        {"neutral", "[FORCELANGUAGE]\r\nLANGUAGE=0\r\n", 0x0000,   // the neutral block itself
         {"1/64 5:Hello", "2/64 12:Only English", "3/64 13:English three", "20/64 16:Fallback English",
          "1/4 0:", "20/4 0:"}},
        {"unknown language", "[FORCELANGUAGE]\r\nLANGUAGE=7\r\n", 0x0007, english},
        {"both absent", "[FORCELANGUAGE]\r\nLANGUAGE=-1\r\nSUBLANGUAGE=65535\r\n", -1, english},
        {"sublanguage alone", "[FORCELANGUAGE]\r\nSUBLANGUAGE=1\r\n", 0x0400, english},
        {"Russian (Russia)", "[FORCELANGUAGE]\r\nLANGUAGE=25\r\nSUBLANGUAGE=1\r\n", 0x0419, english},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = Probe(c.ini);
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[0], Hex(c.language < 0 ? GetSystemDefaultLangID() : unsigned(c.language)));
        for (size_t i = 0; i < c.strings.size(); ++i)
            EXPECT_EQ(lines[i + 1], c.strings[i]);
    }
}

TEST(LanguageUnit, TheChoiceIsMadeOncePerProcess)
{
    std::vector<std::string> lines = Probe("[FORCELANGUAGE]\r\nLANGUAGE=25\r\n", true);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "language 0019");
    EXPECT_EQ(lines[7], "language 0019");
}

}  // namespace
