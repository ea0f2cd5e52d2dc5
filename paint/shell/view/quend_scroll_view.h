// The scroll view base of the image view: a document smaller than the window is centred,
// and the view keeps its own scroll position, negative on an axis while centred there.
#pragma once

#include "docview.h"

class CQuendScrollView : public CScrollView {
    DECLARE_DYNCREATE(CQuendScrollView)
public:
    CQuendScrollView() = default;
    ~CQuendScrollView() override = default;

    void OnDraw(CDC*) override {}
    BOOL OnScroll(UINT code, UINT pos, BOOL doScroll = TRUE) override;
    BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE) override;
    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;

    void UpdateBars();
    void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault, const SIZE& line = sizeDefault);
    // The own scroll position in device pixels (negative while centred).
    CPoint GetDeviceScrollPosition() const { return CPoint(m_nPosX, m_nPosY); }

    void OnSize(UINT type, int cx, int cy);

    BOOL m_bCentre = TRUE;
    BOOL m_bUpdateAfterScroll = FALSE;
    UINT m_nScrollFlags = SW_INVALIDATE;
    int m_nPosX = 0;
    int m_nPosY = 0;

protected:
    DECLARE_MESSAGE_MAP()
};
