// The document as the saving code and the tool-interface site meet it, in a real image
// window: the close question with its answers, Save with the kind question, Save As with
// the zoom suffix, and tool requests run by name that replace the image as one undo step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "doc_host.h"
#include "image_helpers.h"
#include "qdtest.h"
#include "site.h"
#include "toolrun.h"
#include "win/image_ref.h"

namespace {

// 0x00RRGGBB of a truecolor pixel, x from the left and y from the top.
uint32_t PixelOf(const WA* image, int x, int y)
{
    const BYTE* p = image->RowBits(image->m_nHeight - 1 - y) + 3 * x;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

using win::ImageRef;

// The image a file holds now (null when it cannot be read).
WA* ReadBack(const std::string& path)
{
    return LoadImageFile(nullptr, path.c_str(), nullptr, nullptr, 0xffff, nullptr, nullptr, FALSE);
}

testing::AssertionResult SamePixels(const WA* a, const WA* b)
{
    if (!a || !b)
        return testing::AssertionFailure() << "no image";
    if (a->m_nKind != b->m_nKind || a->m_nWidth != b->m_nWidth || a->m_nHeight != b->m_nHeight)
        return testing::AssertionFailure() << "kind/size " << a->m_nKind << " " << a->m_nWidth << "x" << a->m_nHeight
                                           << " vs " << b->m_nKind << " " << b->m_nWidth << "x" << b->m_nHeight;
    const size_t bytes = size_t(a->m_nWidth) * size_t(WABitsOfKind(a->m_nKind)) / 8;
    for (int r = 0; r < a->m_nHeight; ++r)
        if (memcmp(a->RowBits(r), b->RowBits(r), bytes) != 0)
            return testing::AssertionFailure() << "row " << r << " differs";
    return testing::AssertionSuccess();
}

// The icon a message box shows (its icon static), null when it shows none.
HANDLE BoxIcon(HWND box)
{
    HANDLE icon = nullptr;
    for (HWND child = GetWindow(box, GW_CHILD); child && !icon; child = GetWindow(child, GW_HWNDNEXT))
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            icon = HANDLE(SendMessageA(child, STM_GETICON, 0, 0));
    return icon;
}

bool IsOpen(CZenborDoc* doc)
{
    CMultiDocTemplate* t = HostTemplate();
    for (POSITION pos = t->GetFirstDocPosition(); pos;)
        if (t->GetNextDoc(pos) == doc)
            return true;
    return false;
}

class DocumentSite : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host().edge = 0;
        ASSERT_NE(HostSite(), nullptr) << "the site was not registered";
    }
    void TearDown() override { CloseAllWindows(); }
};

// A class that adds one virtual to the framework's document: where its slot lands is the
// first slot behind the framework's.
class CSlotProbe : public CDocument {
public:
    virtual void FirstOwnSlot() {}
};

// The vtable index a pointer to a virtual member names (the Itanium C++ ABI keeps the byte
// offset plus one in the pointer's first word).
template <class F>
ptrdiff_t SlotOf(F f)
{
    struct {
        ptrdiff_t ptr, adj;
    } raw;
    static_assert(sizeof f == sizeof raw, "a member pointer of two words");
    memcpy(&raw, &f, sizeof raw);
    return (raw.ptr - 1) / ptrdiff_t(sizeof(void*));
}

}  // namespace

// The framework's slots in their order, then the document's own CanCloseDocument right
// behind them, even though the document also implements the site's interface.
TEST(DocumentSlots, CanCloseDocumentFollowsTheFrameworkSlots)
{
    const ptrdiff_t order[] = {
        SlotOf(&CZenborDoc::IsModified),     SlotOf(&CZenborDoc::SetModifiedFlag), SlotOf(&CZenborDoc::OnNewDocument),
        SlotOf(&CZenborDoc::OnSaveDocument), SlotOf(&CZenborDoc::OnCloseDocument), SlotOf(&CZenborDoc::SaveModified),
    };
    EXPECT_LT(SlotOf(&CZenborDoc::Serialize), order[0]);
    for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i)
        EXPECT_EQ(order[i], order[i - 1] + 1) << "slot " << i;
    EXPECT_EQ(SlotOf(&CZenborDoc::CanCloseDocument), SlotOf(&CSlotProbe::FirstOwnSlot));
}

// Closing the window of a modified document asks; Cancel keeps it open, No closes it
// without a file, Yes writes the file and closes.
TEST_F(DocumentSite, ClosingAModifiedDocumentAsksFirst)
{
    struct Case {
        const char* name;
        bool titled;   // a path, else an untitled document with an empty title
        int answer;
        bool staysOpen;
        bool fileWritten;
    };
    const Case cases[] = {
        {"Cancel keeps it open", true, IDCANCEL, true, false},
        {"No closes without saving", true, IDNO, false, false},
        {"Yes saves and closes", true, IDYES, false, true},
        {"untitled, Cancel", false, IDCANCEL, true, false},
    };
    for (const Case& c : cases) {
        qdtest::TempDir dir;
        const std::string path = dir.file("closing.bmp");
        ImageRef expected(PatternImage(30, 20));
        CZenborDoc* doc = OpenImageWindow(PatternImage(30, 20), 200, 200);
        ASSERT_NE(doc, nullptr) << c.name;
        if (c.titled)
            doc->SetPathName(path.c_str(), FALSE);
        else
            doc->SetTitle("");
        doc->SetModifiedFlag(TRUE);
        HWND frame = ViewOf(doc)->GetParentFrame()->m_hWnd;

        qdtest::ModalAnswerer answers;
        HWND owner = nullptr;
        HANDLE icon = nullptr;
        answers.Answer([&](HWND box) {
            owner = GetWindow(box, GW_OWNER);
            icon = BoxIcon(box);
            return c.answer;
        });
        ::SendMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
        qdtest::PumpUntilIdle();

        ASSERT_EQ(answers.shown().size(), 1u) << c.name;
        EXPECT_EQ(answers.unexpected(), 0) << c.name;
        EXPECT_EQ(answers.shown()[0].caption, "Document Tests") << c.name;
        EXPECT_EQ(answers.TextOf(0), "Save changes to " + (c.titled ? path : std::string("Untitled")) + "?")
            << c.name;
        EXPECT_EQ(owner, Host().MainWindow()) << c.name;
        EXPECT_EQ(icon, HANDLE(LoadIconA(nullptr, IDI_QUESTION))) << c.name << ": a question";
        EXPECT_EQ(IsOpen(doc), c.staysOpen) << c.name;
        EXPECT_EQ(::IsWindow(frame) != FALSE, c.staysOpen) << c.name;
        if (c.staysOpen) {
            EXPECT_TRUE(doc->IsModified()) << c.name;
        }
        ImageRef saved(ReadBack(path));
        EXPECT_EQ(saved.get() != nullptr, c.fileWritten) << c.name;
        if (c.fileWritten) {
            EXPECT_TRUE(SamePixels(saved.get(), expected.get())) << c.name;
        }
        CloseAllWindows();
    }
}

// Save (57603) of a truecolor window whose file was grey asks first; Yes writes a grey
// copy while the window keeps its truecolor image, No writes it as it is, Cancel nothing.
// A grey window saved to a truecolor file asks nothing.
TEST_F(DocumentSite, SaveAsksBeforeWritingAnotherKind)
{
    const std::string kQuestion =
        "The image in the file %s initially had 8-bit halftone type (256 halftones).\n"
        "The image on the screen has 24-bit truecolor type (16 millions colors).\nConvert image to the initial "
        "file format before saving?\n(Note! If you select Yes, colors in the saved image may by differ from colors "
        "in the image on screen!)";
    struct Case {
        const char* name;
        int fileKind;     // m_nLoadKind
        int windowKind;
        int answer;       // 0: no question
        int kindInFile;   // 0: no file
    };
    const Case cases[] = {
        {"Yes writes a grey copy", WA_KIND_GRAY, WA_KIND_TRUE, IDYES, WA_KIND_GRAY},
        {"No writes truecolor", WA_KIND_GRAY, WA_KIND_TRUE, IDNO, WA_KIND_TRUE},
        {"Cancel writes nothing", WA_KIND_GRAY, WA_KIND_TRUE, IDCANCEL, 0},
        {"grey window to a truecolor file", WA_KIND_TRUE, WA_KIND_GRAY, 0, WA_KIND_GRAY},
    };
    for (const Case& c : cases) {
        qdtest::TempDir dir;
        const std::string path = dir.file("kind.bmp");
        WA* image = PatternImage(24, 16);
        if (c.windowKind == WA_KIND_GRAY) {
            WA* grey = nullptr;
            ConvertImageTo8g(image, &grey);
            ASSERT_NE(grey, image) << c.name << ": no grey conversion";
            image->Release();
            image = grey;
        }
        CZenborDoc* doc = OpenImageWindow(image, 200, 200);
        ASSERT_NE(doc, nullptr) << c.name;
        doc->SetPathName(path.c_str(), FALSE);
        doc->m_nLoadKind = c.fileKind;
        doc->SetModifiedFlag(TRUE);
        CZenborView* view = ViewOf(doc);
        const int refs = image->m_nRefCount;   // the document's and the view's draw context's

        qdtest::ModalAnswerer answers;
        if (c.answer)
            answers.Answer(c.answer);
        qdtest::SendCommand(view->m_hWnd, 57603);
        qdtest::PumpUntilIdle();

        ASSERT_EQ(answers.shown().size(), c.answer ? 1u : 0u) << c.name;
        EXPECT_EQ(answers.unexpected(), 0) << c.name;
        if (c.answer) {
            std::string text = kQuestion;
            text.replace(text.find("%s"), 2, path);
            EXPECT_EQ(answers.shown()[0].caption, "Save image") << c.name;
            EXPECT_EQ(answers.TextOf(0), text) << c.name;
        }
        EXPECT_EQ(doc->Image(), image) << c.name << ": the window keeps its image";
        EXPECT_EQ(doc->Image()->m_nKind, c.windowKind) << c.name;
        EXPECT_EQ(doc->Image()->m_nRefCount, refs) << c.name;
        EXPECT_EQ(doc->IsModified() != FALSE, c.kindInFile == 0) << c.name;
        ImageRef saved(ReadBack(path));
        ASSERT_EQ(saved.get() != nullptr, c.kindInFile != 0) << c.name;
        if (saved.get()) {
            EXPECT_EQ(saved.get()->m_nKind, c.kindInFile) << c.name;
            EXPECT_EQ(saved.get()->m_nWidth, 24) << c.name;
            if (c.kindInFile == c.windowKind) {
                EXPECT_TRUE(SamePixels(saved.get(), image)) << c.name;
            }
        }
        if (c.kindInFile) {
            EXPECT_EQ(HostProgressText(), "") << c.name << ": the progress text is emptied after the save";
        }
        CloseAllWindows();
    }
}

// Save As (57604) takes the name typed into the file dialog: the file is written, the
// document takes the path and the title keeps the view's zoom suffix.
TEST_F(DocumentSite, SaveAsKeepsTheZoomSuffix)
{
    qdtest::TempDir dir;
    const std::string path = dir.file("renamed.bmp");
    ImageRef expected(PatternImage(40, 30));
    CZenborDoc* doc = OpenImageWindow(PatternImage(40, 30), 200, 200);
    ASSERT_NE(doc, nullptr);
    doc->SetPathName(dir.file("first.bmp").c_str(), FALSE);
    doc->SetModifiedFlag(TRUE);
    CZenborView* view = ViewOf(doc);
    qdtest::SendCommand(view->m_hWnd, 32779);   // Zoom In 2:1
    qdtest::PumpUntilIdle();

    qdtest::ModalAnswerer answers;
    answers.Answer(qdtest::FileDialogAnswer(path));
    qdtest::SendCommand(view->m_hWnd, 57604);
    qdtest::PumpUntilIdle();

    EXPECT_EQ(answers.shown().size(), 1u) << "only the file dialog, no kind question";
    EXPECT_EQ(answers.unexpected(), 0);
    EXPECT_EQ(_stricmp(doc->GetPathName().GetString(), path.c_str()), 0) << doc->GetPathName().GetString();
    EXPECT_EQ(std::string(doc->GetTitle().GetString()), "renamed.bmp (200%)");
    char caption[256] = "";
    ::GetWindowTextA(view->GetParentFrame()->m_hWnd, caption, sizeof caption);
    EXPECT_NE(std::string(caption).find("renamed.bmp (200%)"), std::string::npos) << caption;
    EXPECT_FALSE(doc->IsModified());
    ImageRef saved(ReadBack(path));
    EXPECT_TRUE(SamePixels(saved.get(), expected.get()));
}

// A tool request run by registered name replaces the image as one undo step: a conversion
// into a new image (the selections go) and a fill inside the selection; a request that
// cannot run changes nothing.
TEST_F(DocumentSite, ToolRequestsReplaceTheImageAsOneUndoStep)
{
    struct Case {
        const char* name;
        const char* tool;
        const char* params;
        const char* format;
        bool newSize;
        bool ok;
        int kind;   // of the result
    };
    const Case cases[] = {
        {"grey conversion", "Convert_To_8g", "", "", true, true, WA_KIND_GRAY},
        {"red fill in the selection", "ColorFill", "0,{255,0,0},0,0,0", "%d,%c,%d,%d,%d", false, true, WA_KIND_TRUE},
        {"no such tool", "No_Such_Tool", "", "", false, false, WA_KIND_TRUE},
    };
    for (const Case& c : cases) {
        ImageRef pattern(PatternImage(40, 30));
        CZenborDoc* doc = OpenImageWindow(PatternImage(40, 30), 200, 200);
        ASSERT_NE(doc, nullptr) << c.name;
        CZenborView* view = ViewOf(doc);
        WA* original = doc->Image();
        const int shownRefs = original->m_nRefCount;   // the document's and the draw context's
        QNRect area{2, 2, 4, 3};   // from the bottom-left
        doc->SetSelection(CreateRectFrg(&area, FALSE));
        QNRect older{0, 0, 5, 5};
        doc->SetPreviousSelection(CreateRectFrg(&older, FALSE));
        ASSERT_TRUE(doc->SetToolRequest(c.tool, c.params, c.format)) << c.name;

        const BOOL ok = c.newSize ? doc->RunToolRequestNewSize() : doc->RunToolRequest();
        qdtest::PumpUntilIdle();

        EXPECT_EQ(ok != FALSE, c.ok) << c.name;
        EXPECT_EQ(doc->IsModified() != FALSE, c.ok) << c.name;
        if (c.newSize) {
            EXPECT_EQ(doc->m_pSelection, nullptr) << c.name;
            EXPECT_EQ(doc->m_pPrevSelection, nullptr) << c.name;
        }
        if (!c.ok) {
            EXPECT_EQ(doc->Image(), original) << c.name;
            EXPECT_EQ(doc->m_images.Entry(0), nullptr) << c.name;
            EXPECT_TRUE(SamePixels(original, pattern.get())) << c.name;
            CloseAllWindows();
            continue;
        }
        WA* result = doc->Image();
        ASSERT_NE(result, original) << c.name;
        EXPECT_EQ(result->m_nKind, c.kind) << c.name;
        EXPECT_EQ(result->m_nRefCount, shownRefs) << c.name;
        EXPECT_EQ(doc->m_images.Entry(0), original) << c.name << ": the replaced image is the undo step";
        EXPECT_EQ(doc->m_images.Entry(1), nullptr) << c.name;
        EXPECT_EQ(original->m_nRefCount, 1) << c.name << ": held by the ring alone";
        EXPECT_TRUE(SamePixels(original, pattern.get())) << c.name;

        // What the window shows now: grey everywhere, or red inside the selection only.
        qdtest::Pixels px = qdtest::CaptureClient(view->m_hWnd);
        const CPoint pos = view->GetDeviceScrollPosition();
        auto shown = [&](int x, int y) { return px.at(-pos.x + x, -pos.y + y); };
        if (c.kind == WA_KIND_GRAY) {
            for (POINT p : {POINT{0, 0}, POINT{20, 10}, POINT{39, 29}}) {
                const uint32_t v = shown(p.x, p.y);
                EXPECT_TRUE((v >> 16) == (v & 0xFF) && ((v >> 8) & 0xFF) == (v & 0xFF))
                    << c.name << " at " << p.x << "," << p.y << ": " << std::hex << v;
            }
        } else {
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) {
                    const int fromBottom = 29 - y;
                    const bool inside = x >= 2 && x < 6 && fromBottom >= 2 && fromBottom < 5;
                    const uint32_t want = inside ? 0xFF0000 : PatternAt(x, y);
                    ASSERT_EQ(PixelOf(result, x, y), want) << c.name << " at " << x << "," << y;
                }
            EXPECT_EQ(shown(3, 26), 0xFF0000u) << c.name;
            EXPECT_EQ(shown(10, 10), PatternAt(10, 10)) << c.name;
        }

        // One Undo brings the picture back, and there is no second step.
        qdtest::SendCommand(view->m_hWnd, 57643);
        EXPECT_TRUE(SamePixels(doc->Image(), pattern.get())) << c.name;
        EXPECT_FALSE(doc->m_images.CanUndo()) << c.name;
        EXPECT_TRUE(doc->m_images.CanRedo()) << c.name;
        CloseAllWindows();
    }
}

// Tools reach the document through its view's window: the site's selection calls change
// the document's selection, keep the replaced one as the previous selection and rebuild
// the mask the brushes paint through. A window that shows no image is left alone.
TEST_F(DocumentSite, SiteChangesTheSelectionOfTheViewsDocument)
{
    Host().edge = 10;
    CZenborDoc* doc = OpenImageWindow(PatternImage(40, 30), 200, 200);
    ASSERT_NE(doc, nullptr);
    HWND view = ViewOf(doc)->m_hWnd;
    auto rect = [](int x, int y, int w, int h) {
        QNRect r{x, y, w, h};
        return CreateRectFrg(&r, FALSE);
    };
    QNFRG first = rect(2, 2, 4, 3), second = rect(5, 5, 10, 10), third = rect(0, 0, 8, 8);

    HostSetSelection(HostSite(), view, first, 0);
    EXPECT_EQ(doc->m_pSelection, first);
    EXPECT_EQ(doc->m_pPrevSelection, nullptr);
    EXPECT_NE(doc->m_pMaskImage, nullptr);
    EXPECT_EQ(doc->m_pMaskFragment, first);
    EXPECT_EQ(doc->m_nMaskEdge, 21);
    for (QNFRG next : {second, third}) {
        QNFRG replaced = doc->m_pSelection;
        HostSetSelection(HostSite(), view, next, 0);
        EXPECT_EQ(doc->m_pSelection, next);
        EXPECT_EQ(doc->m_pPrevSelection, replaced);
        EXPECT_EQ(doc->m_pMaskFragment, next);
    }

    QNFRG stray = rect(1, 1, 2, 2);
    HostSetSelection(HostSite(), Host().MainWindow(), stray, 0);
    EXPECT_EQ(doc->m_pSelection, third) << "the main window has no document";
    DeleteFragment(stray);

    HostDeleteSelection(HostSite(), view, 0, 0);
    EXPECT_EQ(doc->m_pSelection, nullptr);
    EXPECT_EQ(doc->m_pPrevSelection, second);
    EXPECT_EQ(doc->m_pMaskImage, nullptr);
}

// A request text longer than its field is refused as a whole and never runs cut short.
TEST_F(DocumentSite, ToolRequestFieldsAreBounded)
{
    CZenborDoc* doc = OpenImageWindow(PatternImage(8, 8), 200, 200);
    ASSERT_NE(doc, nullptr);
    struct Case {
        std::string name, params, format;
        bool fits;
    };
    const Case cases[] = {
        {std::string(63, 'n'), std::string(79, 'p'), std::string(79, 'f'), true},
        {std::string(64, 'n'), "", "", false},
        {"Flip", std::string(80, 'p'), "%d", false},
        {"Flip", "1,0", std::string(80, 'f'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doc->SetToolRequest(c.name.c_str(), c.params.c_str(), c.format.c_str()) != FALSE, c.fits)
            << c.name.size() << "/" << c.params.size() << "/" << c.format.size();
        EXPECT_EQ(std::string(doc->ToolRequestName()), c.fits ? c.name : std::string());
        EXPECT_EQ(std::string(doc->ToolRequestParams()), c.fits ? c.params : std::string());
        EXPECT_EQ(std::string(doc->ToolRequestFormat()), c.fits ? c.format : std::string());
    }
}
