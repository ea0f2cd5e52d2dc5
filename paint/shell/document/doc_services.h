// What the document needs of the application and the main frame: the New image kind a new
// document starts with, the edge hiding degree its selection mask is smoothed with, and
// dropping a current Move Fragment tool. The application installs its implementation at
// start-up; until then (and in tests) the defaults below answer.
#pragma once

class CDocServices {
public:
    virtual ~CDocServices() = default;

    virtual int NewImageKind() { return 16; }
    virtual int EdgeHidingDegree() { return 0; }
    virtual void DropMoveFragmentTool() {}
};

// The services in effect (never null).
CDocServices* DocServices();
void SetDocServices(CDocServices* services);
