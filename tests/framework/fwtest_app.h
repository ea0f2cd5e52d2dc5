// The test program's application object: records what reaches PreTranslateMessage.
#pragma once

#include "framework.h"

#include <vector>

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("Framework Tests") {}
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnIdle(LONG count) override;
    int idleCalls = 0;

    // Messages of this kind are recorded (0: none).
    UINT watched = 0;
    std::vector<MSG> seen;
};

// The one application object, set up for this process on first use.
CTestApp& TestApp();
