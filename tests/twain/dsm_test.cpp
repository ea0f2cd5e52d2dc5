// The source manager driven through DSM_Entry as an application drives it: open, list,
// select, open a source, enable, transfer, close, and the sequence errors of each step.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qdtest.h"
#include "twain_session.h"

using namespace twaintest;

namespace {

// Sends triplets to the installed source manager and checks both the return code and the condition
// code left behind by a failure. The helpers carry an application identity and a source identity
// through the session: the manager is opened first, then the source, then the source is enabled,
// and the way back runs in the opposite order. Opening fills in the identities, and later calls
// need those same objects. The test window serves as parent throughout, and messages are pumped
// through the source to learn what it reports. The default source is shared by the tests, so it is
// put back to 'a' around each one.
class DsmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can count on the
        // manager being present and loaded.
        ASSERT_TRUE(qdtest::FileExists(ManagerPath())) << "run the twain_install fixture first";
        ASSERT_NE(dsm.entry(), nullptr);
        SetDefaultSource('a');
    }
    // Runs even after a test has stopped at a fatal assertion, so a default changed to 'b' doesn't
    // reach the next test.
    void TearDown() override { SetDefaultSource('a'); }

    TW_UINT16 OpenManager(TW_IDENTITY& app)
    {
        HWND parent = window.hwnd();
        // The null destination addresses the manager itself. The data is a pointer to the window
        // handle, not the handle.
        return dsm(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent);
    }
    TW_UINT16 CloseManager(TW_IDENTITY& app)
    {
        HWND parent = window.hwnd();
        return dsm(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    }
    // Opens the manager for `app`, then the source `src` names (the default when unnamed).
    TW_UINT16 OpenWithSource(TW_IDENTITY& app, TW_IDENTITY& src)
    {
        TW_UINT16 rc = OpenManager(app);
        // A failure of the manager is returned as it is and no source is tried. If only the source
        // fails, the manager stays open and the caller still has to close it.
        return rc != TWRC_SUCCESS ? rc : dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src);
    }
    // Disables the enabled source, closes it and the manager, each step succeeding.
    void DisableAndClose(TW_IDENTITY& app, TW_IDENTITY& src, TW_USERINTERFACE& ui)
    {
        // The order matters: an enabled source refuses to close, and the manager refuses to close
        // while a source is open. `src` must be the identity filled in when the source was opened.
        EXPECT_EQ(dsm(&app, &src, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
        EXPECT_EQ(dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
        EXPECT_EQ(CloseManager(app), TWRC_SUCCESS);
    }
    TW_UINT16 Enable(TW_IDENTITY& app, TW_IDENTITY& src, TW_USERINTERFACE& ui)
    {
        // Starts from a cleared structure on every call. The caller keeps it, because disabling
        // the source takes the same structure.
        ui = TW_USERINTERFACE{};
        ui.ShowUI = 1;
        ui.hParent = window.hwnd();
        return dsm(&app, &src, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    }
    // Pumps until the source reports `expected` through MSG_PROCESSEVENT.
    bool WaitForSourceMessage(TW_IDENTITY& app, TW_IDENTITY& src, TW_UINT16 expected)
    {
        bool seen = false;
        PumpFiltered(
            [&](MSG& m) {
                // The source gets each message before it is dispatched and writes its own report
                // into TWMessage, which starts as MSG_NULL, meaning nothing to report.
                TW_EVENT ev{&m, MSG_NULL};
                TW_UINT16 rc = dsm(&app, &src, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &ev);
                if (ev.TWMessage == expected)
                    seen = true;
                // Tells the pump whether the message belonged to the source and so needs no
                // further handling.
                return rc == TWRC_DSEVENT;
            },
            [&] { return seen; });
        // False when the pumping ended before the expected report came.
        return seen;
    }

    Manager dsm;
    qdtest::TestWindow window;
};

TEST_F(DsmTest, ManagerOpensOnceAndClosesOnce)
{
    TW_IDENTITY app = AppIdentity("Manager test");
    ASSERT_EQ(OpenManager(app), TWRC_SUCCESS);
    // The manager writes the Id into the caller's structure, so the same `app` must be used for
    // all later calls.
    EXPECT_NE(app.Id, 0u) << "the manager assigns the application its Id";
    EXPECT_EQ(OpenManager(app), TWRC_FAILURE);
    EXPECT_EQ(dsm.Condition(&app), TWCC_SEQERROR);
    // Because reading clears the condition, the tests ask for it once, right after the failing
    // call.
    EXPECT_EQ(dsm.Condition(&app), TWCC_SUCCESS) << "reading the status clears it";
    EXPECT_EQ(CloseManager(app), TWRC_SUCCESS);
    EXPECT_EQ(CloseManager(app), TWRC_FAILURE);
    EXPECT_EQ(dsm.Condition(&app), TWCC_SEQERROR);
}

TEST_F(DsmTest, TripletsBeforeOpeningTheManagerAreOutOfSequence)
{
    struct Case {
        TW_UINT16 dat, msg;
    } cases[] = {
        {DAT_IDENTITY, MSG_GETFIRST}, {DAT_IDENTITY, MSG_GETDEFAULT}, {DAT_IDENTITY, MSG_OPENDS},
        {DAT_IDENTITY, MSG_USERSELECT}, {DAT_PARENT, MSG_CLOSEDSM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "DAT " << c.dat << " MSG " << c.msg);
        // A new identity for each case, which has never opened the manager.
        TW_IDENTITY app = AppIdentity("Early caller");
        TW_IDENTITY src{};
        HWND parent = window.hwnd();
        // DAT_PARENT expects a pointer to a window handle and the identity triplets expect a
        // TW_IDENTITY, so the data must follow the case.
        void* data = c.dat == DAT_PARENT ? static_cast<void*>(&parent) : static_cast<void*>(&src);
        EXPECT_EQ(dsm(&app, nullptr, DG_CONTROL, c.dat, c.msg, data), TWRC_FAILURE);
        EXPECT_EQ(dsm.Condition(&app), TWCC_SEQERROR);
    }
}

TEST_F(DsmTest, ListsTheInstalledSourcesAndTheDefault)
{
    TW_IDENTITY app = AppIdentity("List test");
    ASSERT_EQ(OpenManager(app), TWRC_SUCCESS);
    std::vector<std::string> names;
    TW_IDENTITY id{};
    // MSG_GETFIRST starts the listing and MSG_GETNEXT continues it until a code other than success
    // ends the loop.
    for (TW_UINT16 rc = dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id);
         rc == TWRC_SUCCESS; rc = dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id)) {
        names.push_back(id.ProductName);
        EXPECT_NE(id.Id, 0u);
        // Stops the test at the tenth name, in case the list never ends.
        ASSERT_LT(names.size(), 10u);
    }
    EXPECT_EQ(names, (std::vector<std::string>{SourceName('a'), SourceName('b')}));
    // Asking again past the end gives the end of the list again instead of starting over.
    EXPECT_EQ(dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_ENDOFLIST);

    ASSERT_EQ(dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_SUCCESS);
    EXPECT_EQ(std::string(id.ProductName), SourceName('a'));
    // The default changes while the manager is open, so an answer remembered from the first query
    // would fail the next check.
    SetDefaultSource('b');
    ASSERT_EQ(dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_SUCCESS);
    EXPECT_EQ(std::string(id.ProductName), SourceName('b'));
    EXPECT_EQ(CloseManager(app), TWRC_SUCCESS);
}

TEST_F(DsmTest, SelectionDialogChoosesTheDefaultSourceOrNothing)
{
    TW_IDENTITY app = AppIdentity("Select test");
    ASSERT_EQ(OpenManager(app), TWRC_SUCCESS);
    TW_IDENTITY id{};
    std::string highlighted;
    {
        qdtest::ModalAnswerer answers;
        // Runs while the dialog is open. The highlighted text has to be copied out here, since the
        // list is gone once the call returns.
        answers.Answer([&](HWND box) {
            HWND list = GetDlgItem(box, 101);
            char text[64] = {};
            SendMessageA(list, LB_GETTEXT, SendMessageA(list, LB_GETCURSEL, 0, 0),
                         reinterpret_cast<LPARAM>(text));
            highlighted = text;
            // Index 1 is the second entry, source 'b', so the choice differs from the highlighted
            // default.
            SendMessageA(list, LB_SETCURSEL, 1, 0);
            return IDOK;
        });
        EXPECT_EQ(dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &id), TWRC_SUCCESS);
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].caption, "Select Source");
        // No box appeared beyond the one for which an answer was prepared.
        EXPECT_EQ(answers.unexpected(), 0);
    }
    EXPECT_EQ(highlighted, SourceName('a')) << "the default source is highlighted first";
    EXPECT_EQ(std::string(id.ProductName), SourceName('b'));
    TW_IDENTITY def{};
    ASSERT_EQ(dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &def), TWRC_SUCCESS);
    EXPECT_EQ(std::string(def.ProductName), SourceName('b')) << "the choice becomes the default";

    {
        qdtest::ModalAnswerer answers;
        // A second answerer for the second dialog, so its count starts from zero again.
        answers.Answer(IDCANCEL);
        TW_IDENTITY none{};
        EXPECT_EQ(dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &none), TWRC_CANCEL);
        EXPECT_EQ(answers.shown().size(), 1u);
    }
    ASSERT_EQ(dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &def), TWRC_SUCCESS);
    EXPECT_EQ(std::string(def.ProductName), SourceName('b')) << "a cancel changes nothing";
    EXPECT_EQ(CloseManager(app), TWRC_SUCCESS);
}

TEST_F(DsmTest, SourceStatesRefuseTripletsOutOfSequence)
{
    // With "auto 0" the source doesn't scan by itself once enabled, so no transfer becomes ready
    // while the enabled state is tested.
    SourceScript script('a', "size 4 2\ntype 1\nbits 8\nauto 0\n");
    ASSERT_TRUE(script.ok());
    TW_IDENTITY app = AppIdentity("State test");
    TW_IDENTITY src{};
    ASSERT_EQ(OpenWithSource(app, src), TWRC_SUCCESS);
    EXPECT_EQ(std::string(src.ProductName), SourceName('a')) << "an empty identity opens the default";

    // State 4 (open): no transfer triplets, no disable; the manager cannot close.
    TW_IMAGEINFO info{};
    TW_PENDINGXFERS pending{};
    TW_USERINTERFACE ui{};
    ui.hParent = window.hwnd();
    // The data group is part of each step because the image information belongs to DG_IMAGE and
    // the others to DG_CONTROL.
    struct Step {
        TW_UINT32 dg;
        TW_UINT16 dat, msg;
        void* data;
    } refused[] = {
        {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info},
        {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui},
    };
    for (const Step& s : refused) {
        SCOPED_TRACE(testing::Message() << "DAT " << s.dat << " MSG " << s.msg);
        EXPECT_EQ(dsm(&app, &src, s.dg, s.dat, s.msg, s.data), TWRC_FAILURE);
        // The manager keeps the condition of the source's failure.
        EXPECT_EQ(dsm.Condition(&app), TWCC_SEQERROR);
    }
    EXPECT_EQ(CloseManager(app), TWRC_FAILURE) << "a source is still open";
    EXPECT_EQ(dsm.Condition(&app), TWCC_SEQERROR);

    // State 5 (enabled): closing the source is refused until it is disabled.
    ASSERT_EQ(Enable(app, src, ui), TWRC_SUCCESS);
    EXPECT_EQ(dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_FAILURE);
    EXPECT_EQ(dsm.Condition(&app), TWCC_SEQERROR);
    // Enabled is not enough to end a transfer: no image has been announced as ready yet.
    EXPECT_EQ(dsm(&app, &src, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_FAILURE);
    EXPECT_EQ(Enable(app, src, ui), TWRC_FAILURE) << "enabled twice";

    ui.ShowUI = 0;
    EXPECT_EQ(dsm(&app, &src, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
    // The first close already ended the connection, so the same identity is out of sequence now.
    EXPECT_EQ(dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_FAILURE);
    EXPECT_EQ(dsm.Condition(&app), TWCC_SEQERROR);
    EXPECT_EQ(dsm(&app, &src, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE)
        << "a closed source is no destination";
    // The condition differs from the close above: the triplet is addressed to a source that is no
    // longer open, so it is the destination that is wrong, not the order.
    EXPECT_EQ(dsm.Condition(&app), TWCC_BADDEST);
    EXPECT_EQ(CloseManager(app), TWRC_SUCCESS);
}

TEST_F(DsmTest, MemoryTransferThroughTheManager)
{
    // 3 x 3 grey in strips of two rows, two images pending.
    SourceScript script('b', "size 3 3\ntype 1\nbits 8\nrowbytes 4\n"
                             "data 01020300 04050600 07080900\nstriprows 2\npending 2\n");
    ASSERT_TRUE(script.ok());
    TW_IDENTITY app = AppIdentity("Transfer test");
    TW_IDENTITY src{};
    // Names source 'b' although the default is 'a', so this also shows that a name overrides the
    // default.
    strcpy(src.ProductName, SourceName('b').c_str());
    ASSERT_EQ(OpenWithSource(app, src), TWRC_SUCCESS);
    EXPECT_EQ(std::string(src.ProductName), SourceName('b'));
    TW_USERINTERFACE ui{};
    ASSERT_EQ(Enable(app, src, ui), TWRC_SUCCESS);
    // Image triplets are in sequence only after the source has announced a ready transfer.
    ASSERT_TRUE(WaitForSourceMessage(app, src, MSG_XFERREADY));

    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(dsm(&app, &src, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_GT(setup.Preferred, 0u);
    for (int image = 0; image < 2; ++image) {
        SCOPED_TRACE(image);
        TW_IMAGEINFO info{};
        ASSERT_EQ(dsm(&app, &src, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        EXPECT_EQ(info.ImageWidth, 3);
        EXPECT_EQ(info.ImageLength, 3);
        EXPECT_EQ(info.PixelType, TWPT_GRAY);
        EXPECT_EQ(info.BitsPerPixel, 8);

        // The filler 0xEE occurs nowhere in the image data, so bytes counted as written but never
        // stored would show up in the comparison.
        std::vector<uint8_t> buffer(64, 0xEE);
        std::vector<uint8_t> got;
        std::vector<TW_UINT32> offsets;
        TW_UINT16 rc;
        do {
            // A cleared structure for every strip, because the source writes the strip's position
            // and sizes into it.
            TW_IMAGEMEMXFER x{};
            x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            x.Memory.Length = TW_UINT32(buffer.size());
            x.Memory.TheMem = buffer.data();
            rc = dsm(&app, &src, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
            // A fatal check, so an error code ends the test here.
            ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << rc;
            EXPECT_EQ(x.BytesPerRow, 4u);
            // The first strip has 2 rows and 8 bytes, the second has 1 row and 4 bytes.
            EXPECT_EQ(x.BytesWritten, x.Rows * 4);
            offsets.push_back(x.YOffset);
            // TWRC_XFERDONE comes together with the last strip, so its bytes are collected before
            // the loop looks at the code.
            got.insert(got.end(), buffer.begin(), buffer.begin() + x.BytesWritten);
        } while (rc == TWRC_SUCCESS);
        EXPECT_EQ(offsets, (std::vector<TW_UINT32>{0, 2}));
        // Each row keeps its fourth byte, the padding from "rowbytes 4".
        EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}));

        TW_PENDINGXFERS pending{};
        // Ending the transfer moves the source on to the next image; the count is what remains, so
        // 1 and then 0.
        ASSERT_EQ(dsm(&app, &src, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        EXPECT_EQ(pending.Count, image == 0 ? 1 : 0);
    }
    TW_IMAGEINFO info{};
    EXPECT_EQ(dsm(&app, &src, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE)
        << "no image is pending after the last end of transfer";
    // The source is still enabled but has no transfer left, hence a sequence error and not a wrong
    // destination.
    EXPECT_EQ(dsm.Condition(&app), TWCC_SEQERROR);
    DisableAndClose(app, src, ui);
}

TEST_F(DsmTest, CloseButtonOfTheSourceAsksToBeClosed)
{
    SourceScript script('a', "auto 0\n");
    ASSERT_TRUE(script.ok());
    TW_IDENTITY app = AppIdentity("Close request test");
    TW_IDENTITY src{};
    ASSERT_EQ(OpenWithSource(app, src), TWRC_SUCCESS);
    TW_USERINTERFACE ui{};
    ASSERT_EQ(Enable(app, src, ui), TWRC_SUCCESS);
    HWND sourceWindow = FindWindowA("QdTestSourceUI", nullptr);
    ASSERT_NE(sourceWindow, nullptr);
    EXPECT_TRUE(IsWindowVisible(sourceWindow));
    // The owner is the window that Enable passed in hParent.
    EXPECT_EQ(GetWindow(sourceWindow, GW_OWNER), window.hwnd());
    HWND close = FindWindowExA(sourceWindow, nullptr, "BUTTON", "Close");
    ASSERT_NE(close, nullptr);
    // Posted rather than sent, so the click is handled while WaitForSourceMessage pumps and the
    // source's request can come back through MSG_PROCESSEVENT.
    PostMessageA(sourceWindow, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(close), BN_CLICKED),
                 reinterpret_cast<LPARAM>(close));
    EXPECT_TRUE(WaitForSourceMessage(app, src, MSG_CLOSEDSREQ));
    // MSG_CLOSEDSREQ is only a request: the source stays enabled until the application disables
    // and closes it.
    DisableAndClose(app, src, ui);
    EXPECT_FALSE(IsWindow(sourceWindow));
}

TEST_F(DsmTest, SourceOpenByAnotherApplicationIsInUse)
{
    TW_IDENTITY first = AppIdentity("First application");
    TW_IDENTITY second = AppIdentity("Second application");
    ASSERT_EQ(OpenManager(first), TWRC_SUCCESS);
    ASSERT_EQ(OpenManager(second), TWRC_SUCCESS);
    // Both applications live in this one process, so their Ids are what tells them apart.
    EXPECT_NE(first.Id, second.Id);
    TW_IDENTITY src{};
    ASSERT_EQ(dsm(&first, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
    TW_IDENTITY again{};
    EXPECT_EQ(dsm(&second, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &again), TWRC_FAILURE);
    EXPECT_EQ(dsm.Condition(&second), TWCC_MAXCONNECTIONS);
    EXPECT_EQ(std::string(again.ProductName), SourceName('a')) << "the caller learns which source is busy";
    TW_IMAGEINFO info{};
    // `src` is a valid open source, but it was opened under the first application's identity.
    EXPECT_EQ(dsm(&second, &src, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE)
        << "another application's source is no destination";
    EXPECT_EQ(dsm.Condition(&second), TWCC_BADDEST);

    EXPECT_EQ(dsm(&first, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
    EXPECT_EQ(CloseManager(first), TWRC_SUCCESS);
    EXPECT_EQ(CloseManager(second), TWRC_SUCCESS);
}

TEST_F(DsmTest, RefusedOpenReportsTheSourcesCondition)
{
    // The script takes decimal numbers: 1025 is 0x401, and the last number is the condition code
    // to return.
    SourceScript script('a', "fail 3 1025 2\n");  // DAT_IDENTITY / MSG_OPENDS: low memory
    ASSERT_TRUE(script.ok());
    TW_IDENTITY app = AppIdentity("Refused test");
    TW_IDENTITY src{};
    EXPECT_EQ(OpenWithSource(app, src), TWRC_FAILURE);
    EXPECT_EQ(dsm.Condition(&app), TWCC_LOWMEMORY);
    TW_IDENTITY unknown{};
    strcpy(unknown.ProductName, "No such scanner");
    EXPECT_EQ(dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &unknown), TWRC_FAILURE);
    // A name that matches no source is an error; only an empty name falls back to the default.
    EXPECT_EQ(dsm.Condition(&app), TWCC_NODS);
    // Closing would be refused if either failed attempt had left a source open.
    EXPECT_EQ(CloseManager(app), TWRC_SUCCESS) << "no source stayed open";
}

}  // namespace
