// The one open-gesture slot: which image's gesture a command ends, that the tool hears of
// it exactly once, and that a gesture the tool closed itself is never called back.
#include <gtest/gtest.h>

#include "open_gesture.h"

namespace {

struct Tool {
    int aborts = 0;
    bool reopen = false;
    const void* image = nullptr;
    static void Abort(void* owner)
    {
        auto* tool = static_cast<Tool*>(owner);
        ++tool->aborts;
        EXPECT_FALSE(IsGestureOpen(tool));   // emptied before the call
        if (tool->reopen) {
            tool->reopen = false;
            OpenGesture(tool, tool->image, Abort);
        }
    }
};

TEST(OpenGesture, EndsOnlyTheGestureOnTheImageReplaced)
{
    int imageA = 0, imageB = 0;
    struct Case {
        const void* abortedImage;
        int aborts;
    } cases[] = {{&imageB, 0}, {&imageA, 1}, {nullptr, 1}};
    for (const Case& c : cases) {
        Tool tool;
        OpenGesture(&tool, &imageA, Tool::Abort);
        AbortOpenGesture(c.abortedImage);
        AbortOpenGesture(c.abortedImage);   // a second command finds nothing open
        EXPECT_EQ(tool.aborts, c.aborts);
        EXPECT_EQ(IsGestureOpen(&tool), c.aborts == 0);
        CloseGesture(&tool);
    }
}

TEST(OpenGesture, ClosedByTheToolIsNeverCalledBack)
{
    int image = 0;
    Tool tool, other;
    OpenGesture(&tool, &image, Tool::Abort);
    CloseGesture(&other);   // not the owner: the gesture stays
    EXPECT_TRUE(IsGestureOpen(&tool));
    CloseGesture(&tool);
    AbortOpenGesture(&image);
    EXPECT_EQ(tool.aborts, 0);
}

TEST(OpenGesture, CallBackMayOpenANewGesture)
{
    int image = 0;
    Tool tool;
    tool.reopen = true;
    tool.image = &image;
    OpenGesture(&tool, &image, Tool::Abort);
    AbortOpenGesture(&image);
    EXPECT_EQ(tool.aborts, 1);
    EXPECT_TRUE(IsGestureOpen(&tool));
    AbortOpenGesture(nullptr);
    EXPECT_EQ(tool.aborts, 2);
    EXPECT_FALSE(IsGestureOpen(&tool));
}

}  // namespace
