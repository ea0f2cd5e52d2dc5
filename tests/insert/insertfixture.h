// What the insert tool's tests share: the test host's site (tooltest::ToolTest), filled
// images and a run of the tool as the paint program's runner makes it.
#pragma once

#include "toolfixture.h"

#include <map>

#include "qdwablt.h"
#include "win/fragment.h"

namespace inserttest {

using tooltest::ImageRef;

inline WA* Filled(int kind, int w, int h, int value)
{
    WA* image = tooltest::NewImage(kind, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            tooltest::SetPixel(image, x, y, value);
    return image;
}

class InsertTool : public tooltest::ToolTest {
protected:
    // The preview lays its overlay into the views' draw contexts: each view gets one at the
    // first request, mapping it 1:1 with rows bottom-up, and paints through it.
    void SetUp() override
    {
        ToolTest::SetUp();
        if (!host_)
            return;
        host_->drawContextOf = [this](HWND view) -> void* {
            WA* image = host_->ImageOf(view);
            if (!image)
                return nullptr;
            QdDrawContextPtr& dc = contexts_[view];
            if (!dc) {
                dc.reset(WACreateDrawContext(image, nullptr));
                const int w = image->GetW(), h = image->GetH();
                if (dc)
                    dc->SetTransform(QDXFORM(RECT{0, 0, w, h}, RECT{0, h, w, 0}), 1);
            }
            return dc.get();
        };
        host_->paintView = [this](HWND view, HDC dc) {
            auto it = contexts_.find(view);
            if (it == contexts_.end() || !it->second)
                return false;
            it->second->InvalidateImageRect(nullptr);
            it->second->Paint(dc, nullptr, view, 1, 1, 0);
            return true;
        };
    }
    void TearDown() override
    {
        ToolTest::TearDown();
        contexts_.clear();
    }
    std::map<HWND, QdDrawContextPtr> contexts_;
    // The parameters of a run in place, as the paint program's runner sets them. The tool
    // is made here unless one is given.
    void SetInputs(QNINST t, WA* target, QNRect rect, WA* fragment, WA* mask, int quiet = 1)
    {
        int mode = 1;
        win::Fragment place(CreateRectFrg(&rect, FALSE));
        QNFRG placement = place.get();
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_MODE, 0, &mode), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, &target), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_FRAGMENT, 0, &placement), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_QUIET, 0, &quiet), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, 0, 0, &fragment), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, 1, 0, &mask), QN_OK);
    }
    int RunInsert(WA* target, QNRect rect, WA* fragment, WA* mask, QNINST tool = nullptr, int quiet = 1)
    {
        QNINST t = tool ? tool : Create("#Insert_Tool");
        EXPECT_NE(t, nullptr) << ErrorText();
        if (!t)
            return -1;
        SetInputs(t, target, rect, fragment, mask, quiet);
        int r = QNToolExecute(site(), t, 1, 2);
        if (!tool)
            Delete(t);
        return r;
    }
};

}  // namespace inserttest
