// The fixture of every document/view test: the program is up, no document is open and
// the route log is empty; documents left open are closed afterwards.
#pragma once

#include <gtest/gtest.h>

#include "fw2_app.h"

class Fw2Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        CloseAll();
        g_route.clear();
    }
    void TearDown() override { CloseAll(); }
};
