// What the tests of the size, flip and clip tools share: a site of the test host with the
// program folder's tool libraries registered, image fixtures of every kind and a read-back
// of their pixels independent of the libraries under test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qdtest.h"
#include "toolsite.h"
#include "win/image_ref.h"

namespace tooltest {

const int kAllKinds[] = {WA_KIND_BW, WA_KIND_PAL4, WA_KIND_PAL8, WA_KIND_GRAY, WA_KIND_TRUE};

// One reference on an image.
using ImageRef = win::ImageRef;
inline WA* NewImage(int kind, int w, int h) { return new WA(kind, w, h, static_cast<const PALETTEENTRY*>(nullptr)); }
// The place a tool interface call reads an image parameter from.
struct ImageValue {
    WA* p;
    operator void*() { return &p; }
};

// The stored value of a place: index or grey level, or 0xRRGGBB for truecolor.
inline int Pixel(const WA* image, int x, int y)
{
    const BYTE* row = image->RowBits(y);
    switch (image->m_nKind) {
    case WA_KIND_BW: return (row[x / 8] >> (7 - x % 8)) & 1;
    case WA_KIND_PAL4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    case WA_KIND_TRUE: return row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
    default: return row[x];
    }
}

inline void SetPixel(WA* image, int x, int y, int v)
{
    BYTE* row = image->RowBits(y);
    switch (image->m_nKind) {
    case WA_KIND_BW: {
        BYTE bit = BYTE(0x80 >> (x % 8));
        row[x / 8] = (v & 1) ? BYTE(row[x / 8] | bit) : BYTE(row[x / 8] & ~bit);
        break;
    }
    case WA_KIND_PAL4:
        row[x / 2] = (x % 2) ? BYTE((row[x / 2] & 0xF0) | (v & 15)) : BYTE((row[x / 2] & 0x0F) | (v & 15) << 4);
        break;
    case WA_KIND_TRUE:
        row[3 * x] = BYTE(v);
        row[3 * x + 1] = BYTE(v >> 8);
        row[3 * x + 2] = BYTE(v >> 16);
        break;
    default: row[x] = BYTE(v);
    }
}

// A value for place (x, y) that differs between neighbours and fits the kind.
inline int FixtureValue(int kind, int x, int y)
{
    int v = x * 7 + y * 13 + 3;
    switch (kind) {
    case WA_KIND_BW: return (x * 3 + y * 5 + (x * y)) % 3 == 0;
    case WA_KIND_PAL4: return v & 15;
    case WA_KIND_TRUE: return (v * 37 & 255) << 16 | (v * 11 & 255) << 8 | (v & 255);
    default: return v & 255;
    }
}

inline WA* MakeFixture(int kind, int w, int h)
{
    WA* image = new WA(kind, w, h, static_cast<const PALETTEENTRY*>(nullptr));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetPixel(image, x, y, FixtureValue(kind, x, y));
    return image;
}

inline std::string KindName(int kind) { return "kind " + std::to_string(kind); }

// The live control of template id `id` of an option pane (ids are shifted by the pane).
inline HWND PaneControl(HWND pane, int id)
{
    for (HWND c = GetWindow(pane, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetDlgCtrlID(c) % 1000 == id)
            return c;
    return nullptr;
}

// A site with the tool libraries of the program folder registered.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ini_ = temp_.file("host.ini");
        host_ = std::make_unique<toolhost::ToolSite>(ini_);
        ASSERT_NE(host_->Init(), 0);
        QNResetError(site());
    }
    void TearDown() override
    {
        for (QNINST t : tools_)
            QNDeleteTool(site(), t);
        tools_.clear();
        host_.reset();
    }
    SitePrivateData* site() { return host_->site(); }
    QNHOST hostHandle() { return reinterpret_cast<QNHOST>(site()); }
    QNINST Create(const char* name)
    {
        QNINST t = QNCreateTool(site(), name);
        if (t)
            tools_.push_back(t);
        return t;
    }
    void Delete(QNINST t)
    {
        for (size_t i = 0; i < tools_.size(); ++i)
            if (tools_[i] == t)
                tools_.erase(tools_.begin() + long(i));
        QNDeleteTool(site(), t);
    }
    std::string ErrorText()
    {
        char text[512] = {};
        QNGetError(site(), text, sizeof text);
        return text;
    }
    // The result image of a tool that returns a new one (a reference for the caller).
    WA* Result(QNINST t)
    {
        WA* result = nullptr;
        EXPECT_EQ(QNGetParameter(site(), t, QN_PARAM_OUTIMAGE, 0, &result), QN_OK);
        return result;
    }
    // Runs a tool that returns a new image as the paint program does: input -4, no output
    // -1, then the tool's own parameters (`params`), a run in mode 0 and the result read
    // back (a reference for the caller, null after a failure). Returns the run's result.
    template <typename SetParams>
    int RunForNewImage(const char* name, WA* input, SetParams params, WA** result)
    {
        *result = nullptr;
        QNINST t = Create(name);
        EXPECT_NE(t, nullptr) << ErrorText();
        if (!t)
            return -1;
        WA* none = nullptr;
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, &input), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_OUTIMAGE, 0, &none), QN_OK);
        params(t);
        int r = QNToolExecute(site(), t, 0, 2);
        if (r == QN_OK)
            *result = Result(t);
        Delete(t);
        return r;
    }
    void WriteSetting(const char* section, const char* key, int value)
    {
        WritePrivateProfileStringA(section, key, std::to_string(value).c_str(), ini_.c_str());
    }

    qdtest::TempDir temp_;
    std::string ini_;
    std::unique_ptr<toolhost::ToolSite> host_;
    std::vector<QNINST> tools_;
};

}  // namespace tooltest
