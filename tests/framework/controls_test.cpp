// The control classes drive their window classes: values set through members are the
// ones the controls report back.
#include <gtest/gtest.h>

#include "fwtest_app.h"
#include "qdtest.h"

namespace {
// TestApp runs in the constructor before the window is created, so the application object is set
// up first. Tests declare Parent ahead of their controls, so the control objects are destroyed
// before the window object they sit on.
struct Parent {
    CWnd wnd;
    Parent()
    {
        TestApp();
        wnd.CreateEx(0, nullptr, "Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
    }
};
}  // namespace

TEST(Controls, ListAndComboBoxes)
{
    Parent p;
    CListBox list;
    // LBS_SORT is left out, so strings keep the order they are added in: Zenbor is 0 and rubber is
    // 1. Sorting would put rubber first and break the index checks below.
    ASSERT_TRUE(list.Create(WS_VISIBLE | WS_BORDER | LBS_NOTIFY, CRect(0, 0, 100, 100), &p.wnd, 10));
    list.AddString("Zenbor");
    list.AddString("rubber");
    list.SetItemData(1, 0xBEEF);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.FindStringExact(-1, "rubber"), 1);
    EXPECT_EQ(list.GetItemData(1), DWORD_PTR(0xBEEF));
    CString text;
    list.GetText(0, text);
    EXPECT_EQ(text, "Zenbor");
    list.SetCurSel(1);
    EXPECT_EQ(list.GetCurSel(), 1);

    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(110, 0, 210, 120), &p.wnd, 11));
    combo.AddString("2 pixels");
    // Inserting at 0 pushes "2 pixels" to index 1, which is why selecting 1 gives that text.
    combo.InsertString(0, "1 pixel");
    combo.SetCurSel(1);
    combo.GetLBText(combo.GetCurSel(), text);
    EXPECT_EQ(text, "2 pixels");
    combo.SetDroppedWidth(150);
    EXPECT_EQ(combo.GetDroppedWidth(), 150);
    // SelectString matches a prefix, and -1 searches from the top, so "1 pi" finds "1 pixel" at 0.
    EXPECT_EQ(combo.SelectString(-1, "1 pi"), 0);
}

TEST(Controls, CommonControls)
{
    Parent p;
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_VISIBLE | UDS_SETBUDDYINT, CRect(0, 0, 20, 20), &p.wnd, 20));
    spin.SetRange32(0, 360);
    spin.SetPos(400);
    EXPECT_EQ(spin.GetPos(), 360);   // the control keeps to its range
    // The -1 start values match neither limit, so a GetRange32 that wrote nothing would fail the
    // checks.
    int lo = -1, hi = -1;
    spin.GetRange32(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 360);

    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_VISIBLE, CRect(0, 30, 200, 60), &p.wnd, 21));
    slider.SetRange(1, 15);
    slider.SetPos(20);
    EXPECT_EQ(slider.GetPos(), 15);
    slider.SetPageSize(10);
    EXPECT_EQ(slider.GetPageSize(), 10);

    CProgressCtrl progress;
    ASSERT_TRUE(progress.Create(WS_VISIBLE, CRect(0, 70, 200, 90), &p.wnd, 22));
    // The range has to be widened first: a progress bar starts with 0 to 100, and 250 would be cut
    // to 100.
    progress.SetRange32(0, 1000);
    progress.SetPos(250);
    EXPECT_EQ(progress.GetPos(), 250);

    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_VISIBLE, CRect(0, 100, 300, 200), &p.wnd, 23));
    tabs.InsertItem(0, "Colors");
    tabs.InsertItem(1, "Angles");
    tabs.InsertItem(2, "Logic");
    tabs.SetCurSel(2);
    EXPECT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.GetCurSel(), 2);

    CListCtrl lv;
    ASSERT_TRUE(lv.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 200, 300, 290), &p.wnd, 24));
    lv.InsertColumn(0, "File", LVCFMT_LEFT, 120);
    lv.InsertColumn(1, "Size", LVCFMT_LEFT, 60);
    EXPECT_EQ(lv.InsertItem(0, "scan.bmp"), 0);
    // Subitem 0 is the item's own label, so the first extra column, Size, is subitem 1.
    lv.SetItemText(0, 1, "120 KB");
    lv.SetItemData(0, 77);
    EXPECT_EQ(lv.GetItemText(0, 0), "scan.bmp");
    EXPECT_EQ(lv.GetItemText(0, 1), "120 KB");
    EXPECT_EQ(lv.GetItemData(0), DWORD_PTR(77));
    lv.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(lv.GetSelectedCount(), 1u);
}

TEST(Controls, ButtonsEditsAndStatics)
{
    Parent p;
    CButton check;
    ASSERT_TRUE(check.Create("&More...", WS_VISIBLE | BS_AUTOCHECKBOX | BS_PUSHLIKE, CRect(0, 0, 80, 24), &p.wnd, 1100));
    check.SetCheck(BST_CHECKED);
    EXPECT_EQ(check.GetCheck(), BST_CHECKED);
    CBitmap bmp;
    // Only the handle is compared later, so null bits, which leave the pixels undefined, are
    // enough.
    ASSERT_TRUE(bmp.CreateBitmap(8, 8, 1, 1, nullptr));
    CButton picture;
    ASSERT_TRUE(picture.Create("", WS_VISIBLE | BS_BITMAP, CRect(90, 0, 120, 24), &p.wnd, 1101));
    picture.SetBitmap(bmp);
    EXPECT_EQ(picture.GetBitmap(), HBITMAP(bmp));

    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER | ES_MULTILINE, CRect(0, 30, 200, 90), &p.wnd, 1102));
    edit.SetWindowText("first\r\nsecond line");
    EXPECT_EQ(edit.GetLineCount(), 2);
    char line[32] = {};
    // EM_GETLINE adds no terminating null, so the string is built from the returned count. Lines
    // count from 0.
    int n = edit.GetLine(1, line, sizeof line);
    EXPECT_EQ(std::string(line, size_t(n)), "second line");
    edit.SetSel(0, 5);
    int a = -1, b = -1;
    edit.GetSel(a, b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 5);
    // The limit governs typing only. The longer text already in the control stays.
    edit.LimitText(3);
    EXPECT_EQ(edit.GetLimitText(), 3u);

    CStatic label;
    ASSERT_TRUE(label.Create("Click to update!", WS_VISIBLE | SS_CENTER, CRect(0, 100, 200, 114), &p.wnd));
    EXPECT_EQ(label.GetDlgCtrlID(), 0xFFFF);
    CString text;
    label.GetWindowText(text);
    EXPECT_EQ(text, "Click to update!");
}
