// What the insert tool's tests share: the test host's site (tooltest::ToolTest), filled
// images and a run of the tool as the paint program's runner makes it.
#pragma once

#include "toolfixture.h"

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
