// Dialogs: data exchange over every control kind driven by messages, validation messages
// that keep the dialog open, the initialisation resource, and modal loops (a dialog and a
// message box inside it) that still pass every queued message through PreTranslateMessage.
#include <gtest/gtest.h>

#include "fwtest_app.h"
#include "fwtest_res.h"
#include "qdtest.h"

#include <string>
#include <vector>

using namespace qdtest;

namespace {

class CCountingCombo : public CComboBox {
public:
    int measured = 0;
};

// The initial member values are what the dialog shows first. DoDataExchange serves both
// directions: with m_bSaveAndValidate false it moves members into the controls, with true it reads
// the controls back and checks them.
class CExchangeDlg : public CDialog {
public:
    CExchangeDlg() : CDialog(IDD_EXCHANGE) {}
    int m_nNumber = 42;
    CString m_strName = "pen";
    int m_bCheck = 1;
    int m_nRadio = 2;
    int m_nSize = 1;
    int m_nList = 0;
    int m_nSlider = 30;
    CCountingCombo m_combo;
    CSliderCtrl m_slider;
    int editChanges = 0;
    std::vector<std::string> order;

    BOOL OnInitDialog() override
    {
        order.push_back("init");
        CDialog::OnInitDialog();   // fills the lists, then moves the values in
        return TRUE;
    }
    // The edit control reports text set by code as well as typing, so this also counts the writes
    // made while loading values.
    void OnNumberChange() { ++editChanges; }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        // The controls are attached first because the lines below call m_slider directly, which
        // needs its window.
        DDX_Control(dx, IDC_SIZES, m_combo);
        DDX_Control(dx, IDC_SLIDER, m_slider);
        // The range goes in before DDX_Slider sets the position, since a trackbar limits a
        // position to its current range.
        if (!dx->m_bSaveAndValidate)
            m_slider.SetRange(0, 100);
        // Each DDV check directly follows the DDX call for its field, because a failed check
        // returns the focus to the field exchanged last. Moving another exchange in between would
        // send the user to the wrong control.
        DDX_Text(dx, IDC_NUMBER, m_nNumber);
        DDV_MinMaxInt(dx, m_nNumber, 0, 100);
        DDX_Text(dx, IDC_NAME, m_strName);
        DDV_MaxChars(dx, m_strName, 8);
        DDX_Check(dx, IDC_CHECK, m_bCheck);
        // The id names the first button of the group and the member is a zero-based index into it:
        // 2 stands for IDC_RADIO3.
        DDX_Radio(dx, IDC_RADIO1, m_nRadio);
        DDX_CBIndex(dx, IDC_SIZES, m_nSize);
        DDX_LBIndex(dx, IDC_LIST, m_nList);
        DDX_Slider(dx, IDC_SLIDER, m_nSlider);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CExchangeDlg, CDialog)
    ON_EN_CHANGE(IDC_NUMBER, OnNumberChange)
END_MESSAGE_MAP()

std::string Text(HWND dlg, int id)
{
    // The zeroed buffer makes a missing control read as an empty string. Text beyond 255
    // characters is cut.
    char buf[256] = {};
    GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return buf;
}

}  // namespace

TEST(Dialog, ModalDataExchangeOverEveryControlKind)
{
    TestApp();
    CExchangeDlg dlg;
    std::string seenNumber, seenName, seenSize;
    int seenRadio2 = -1, seenCount = -1, seenList = -1, seenSlider = -1;
    ModalAnswerer answers;
    // The answer is registered before DoModal, which does not return until the dialog has closed.
    // What the controls showed is copied into locals, because their windows are gone by the time
    // of the checks.
    answers.Answer([&](HWND box) {
        // What the dialog showed, then the user's changes, sent as control messages.
        seenNumber = Text(box, IDC_NUMBER);
        seenName = Text(box, IDC_NAME);
        seenRadio2 = int(IsDlgButtonChecked(box, IDC_RADIO3));
        seenCount = int(SendDlgItemMessageA(box, IDC_SIZES, CB_GETCOUNT, 0, 0));
        char buf[32] = {};
        SendDlgItemMessageA(box, IDC_SIZES, CB_GETLBTEXT, SendDlgItemMessageA(box, IDC_SIZES, CB_GETCURSEL, 0, 0), LPARAM(buf));
        seenSize = buf;
        seenList = int(SendDlgItemMessageA(box, IDC_LIST, LB_GETCOUNT, 0, 0));
        seenSlider = int(SendDlgItemMessageA(box, IDC_SLIDER, TBM_GETPOS, 0, 0));
        // The surrounding spaces are deliberate: the exchange must still read the number 77.
        SetDlgItemTextA(box, IDC_NUMBER, " 77 ");
        SetDlgItemTextA(box, IDC_NAME, "brush");
        SendDlgItemMessageA(box, IDC_CHECK, BM_SETCHECK, BST_UNCHECKED, 0);
        // CheckRadioButton also clears the other buttons from IDC_RADIO1 to IDC_RADIO3, so the
        // group reads back as index 0.
        CheckRadioButton(box, IDC_RADIO1, IDC_RADIO3, IDC_RADIO1);
        SendDlgItemMessageA(box, IDC_SIZES, CB_SETCURSEL, 2, 0);
        SendDlgItemMessageA(box, IDC_LIST, LB_SETCURSEL, 1, 0);
        SendDlgItemMessageA(box, IDC_SLIDER, TBM_SETPOS, TRUE, 64);
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(answers.unexpected(), 0);
    EXPECT_EQ(seenNumber, "42");
    EXPECT_EQ(seenName, "pen");
    EXPECT_EQ(seenRadio2, BST_CHECKED);
    EXPECT_EQ(seenCount, 3);
    EXPECT_EQ(seenSize, "Medium");
    EXPECT_EQ(seenList, 2);
    EXPECT_EQ(seenSlider, 30);
    EXPECT_EQ(dlg.m_nNumber, 77);
    EXPECT_EQ(dlg.m_strName, "brush");
    EXPECT_EQ(dlg.m_bCheck, 0);
    EXPECT_EQ(dlg.m_nRadio, 0);
    EXPECT_EQ(dlg.m_nSize, 2);
    EXPECT_EQ(dlg.m_nList, 1);
    EXPECT_EQ(dlg.m_nSlider, 64);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_combo.m_hWnd, nullptr);   // controls go with their dialog
}

namespace {
// Work done on a dialog after the box it opened has closed: a thread timer runs inside
// the dialog's own modal loop.
struct AfterBox {
    HWND dlg = nullptr;
    bool stillOpen = false;
    int focus = 0;
    std::string number;
};
// A timer callback has no parameter for user data, so the current case's AfterBox is reached
// through this pointer. It must be set before the timer starts.
AfterBox* g_after = nullptr;

void CALLBACK FixAndConfirm(HWND, UINT, UINT_PTR id, DWORD)
{
    // A timer repeats until it is killed. Stopping it first keeps these steps to one run per case.
    KillTimer(nullptr, id);
    AfterBox& a = *g_after;
    // The state is read before the corrections below, which would overwrite the rejected text.
    a.stillOpen = IsWindowVisible(a.dlg) != FALSE;
    a.focus = GetDlgCtrlID(GetFocus());
    a.number = Text(a.dlg, IDC_NUMBER);
    // 50 lies within 0 to 100 and "fine" is within 8 characters, so the second OK passes
    // validation and ends the dialog.
    SetDlgItemTextA(a.dlg, IDC_NUMBER, "50");
    SetDlgItemTextA(a.dlg, IDC_NAME, "fine");
    PressButton(a.dlg, IDOK);
}
}  // namespace

TEST(Dialog, ValuesOutOfRangeShowTheMessageAndKeepTheDialogOpen)
{
    TestApp();
    struct Case {
        const char* number;
        const char* name;
        const char* message;
        int focus;
    };
    // The rows cover both sides of the range, text that is not wholly a number ("12abc" must not
    // pass as 12), an empty field, and a name of 9 characters against a limit of 8. The last row
    // has a valid number, so that the name check is the one that fails.
    const Case cases[] = {
        {"101", "ok", "Enter a whole number from 0 to 100.", IDC_NUMBER},
        {"-1", "ok", "Enter a whole number from 0 to 100.", IDC_NUMBER},
        {"12abc", "ok", "Enter a whole number.", IDC_NUMBER},
        {"", "ok", "Enter a whole number.", IDC_NUMBER},
        {"5", "ninechars", "Enter at most 8 characters.", IDC_NAME},
    };
    for (const Case& c : cases) {
        CExchangeDlg dlg;
        AfterBox after;
        g_after = &after;
        ModalAnswerer answers;
        answers.Answer([&](HWND box) {
            after.dlg = box;
            SetDlgItemTextA(box, IDC_NUMBER, c.number);
            SetDlgItemTextA(box, IDC_NAME, c.name);
            return IDOK;
        });
        answers.Answer([&](HWND) {
            // With a null window SetTimer ignores the id 0 and makes up a new one. FixAndConfirm
            // receives that id and uses it to kill the timer.
            SetTimer(nullptr, 0, 30, FixAndConfirm);
            return IDOK;
        });
        EXPECT_EQ(dlg.DoModal(), IDOK) << c.number << " " << c.name;
        // Entry 0 is the dialog and entry 1 the validation message. A further message after the
        // correction would make the count 3.
        ASSERT_EQ(answers.shown().size(), 2u) << c.number;
        EXPECT_EQ(answers.TextOf(1), c.message);
        EXPECT_EQ(answers.shown()[1].caption, "Framework Tests");
        EXPECT_TRUE(after.stillOpen);
        EXPECT_EQ(after.focus, c.focus) << c.number << " " << c.name;
        EXPECT_EQ(after.number, c.number);   // the faulty text is kept for correction
        EXPECT_EQ(dlg.m_nNumber, 50);
        EXPECT_EQ(dlg.m_strName, "fine");
        g_after = nullptr;
    }
}

TEST(Dialog, LoadingUnchangedValuesWritesNoTextAndRaisesNoChange)
{
    TestApp();
    CExchangeDlg dlg;
    int changesAfterInit = -1, changesAfterReload = -1, changesAfterNewValue = -1;
    ModalAnswerer answers;
    answers.Answer([&](HWND) {
        // The count after the first fill is the baseline, so the test does not depend on how many
        // changes that fill raises.
        changesAfterInit = dlg.editChanges;
        dlg.UpdateData(FALSE);
        dlg.UpdateData(FALSE);
        changesAfterReload = dlg.editChanges;
        // 43 differs from the 42 on display, so this reload has to write the text, once.
        dlg.m_nNumber = 43;
        dlg.UpdateData(FALSE);
        changesAfterNewValue = dlg.editChanges;
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(changesAfterReload, changesAfterInit);
    EXPECT_EQ(changesAfterNewValue, changesAfterInit + 1);
}

namespace {
// Values from WM_APP up are left to applications, so the marker cannot be mistaken for a system or
// control message.
constexpr UINT kMarker = WM_APP + 33;

class CHostDlg : public CDialog {
public:
    CHostDlg() : CDialog(IDD_HOST) {}
    int answer = 0;
    void OnAsk()
    {
        // A queued message waits while the message box runs its own loop.
        PostMessage(kMarker, 2, 0);
        answer = AfxMessageBox("Proceed with the scan?", MB_YESNO);
        EndDialog(IDOK);
    }
    // Nothing is recorded here. CTestApp::PreTranslateMessage notes the marker before it is
    // dispatched to this handler.
    LRESULT OnMarker(WPARAM, LPARAM) { return 0; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHostDlg, CDialog)
    ON_BN_CLICKED(IDC_ASK, OnAsk)
    ON_MESSAGE(kMarker, OnMarker)
END_MESSAGE_MAP()
}  // namespace

TEST(Dialog, ModalDialogAndMessageBoxInsideItPassQueuedMessagesToPreTranslate)
{
    CTestApp& app = TestApp();
    // The watch is set and old records are dropped before any marker is posted, so messages from
    // earlier tests cannot enter the result.
    app.watched = kMarker;
    app.seen.clear();
    CHostDlg dlg;
    ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        // The messages are posted, not sent, because sent ones go straight to the window procedure
        // and skip PreTranslateMessage. The marker is queued ahead of the click, so it is taken
        // before OnAsk opens the message box.
        PostMessageA(box, kMarker, 1, 0);   // seen by the dialog's loop
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDC_ASK, BN_CLICKED), LPARAM(GetDlgItem(box, IDC_ASK)));
        return 0;
    });
    answers.Answer([&](HWND box) {
        PostMessageA(box, kMarker, 3, 0);   // seen by the message box's loop
        return IDNO;
    });
    INT_PTR r = dlg.DoModal();
    app.watched = 0;
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(answers.unexpected(), 0);
    ASSERT_GE(answers.shown().size(), 2u);
    EXPECT_EQ(answers.TextOf(1), "Proceed with the scan?");
    EXPECT_EQ(answers.shown()[1].caption, "Framework Tests");
    EXPECT_EQ(dlg.answer, IDNO);
    std::vector<WPARAM> marks;
    for (const MSG& m : app.seen)
        marks.push_back(m.wParam);
    // Marker 1 comes from the dialog's loop, 2 is queued by OnAsk just before its box opens, and 3
    // is posted while the box is up. If the box's loop bypassed the filter, 2 and 3 would be
    // missing.
    EXPECT_EQ(marks, (std::vector<WPARAM>{1, 2, 3}));
}
