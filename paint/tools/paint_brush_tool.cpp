// The paint brush: settings, the dab image of each press and the per-dab rendering.
#include "paint_brush_tool.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "brush_panes.h"
#include "dravel_res.h"
#include "tool_services.h"

namespace {

// Settings keys of the custom values, in the order they are written.
struct CustomKey {
    // Entry name inside the tool's settings section. Values already stored under a name are no
    // longer found once it is changed here.
    const char* key;
    // Pointer to member, so one loop can fill or write any BrushValues object through
    // `m_brush.*k.field`.
    int brush::BrushValues::*field;
};
// The constructor, the destructor and the two custom-key functions all loop over this table, so a
// row added here is loaded and saved everywhere at once.
constexpr CustomKey kCustomKeys[] = {
    {"EDGETYPE", &brush::BrushValues::edgeType}, {"TRANS", &brush::BrushValues::trans},
    {"TRANSTYPE", &brush::BrushValues::transType}, {"NOTDEFAULT", &brush::BrushValues::notDefault},
    {"HVAR", &brush::BrushValues::hvar}, {"VVAR", &brush::BrushValues::vvar},
    {"SVAR", &brush::BrushValues::svar}, {"RVAR", &brush::BrushValues::rvar},
    {"GVAR", &brush::BrushValues::gvar}, {"BVAR", &brush::BrushValues::bvar},
    {"SIZEVAR", &brush::BrushValues::sizeVar}, {"ANGLEVAR", &brush::BrushValues::angleVar},
    {"ADABTVAR", &brush::BrushValues::adabtVar}, {"ANGLE", &brush::BrushValues::angle},
    {"LOGIC", &brush::BrushValues::logic},
};

// Gives 0 for a command without a cursor of its own; the constructor then leaves m_hCursor as it
// was.
int CursorOf(int command)
{
    switch (command) {
    case ID_TOOL_BRUSH: return IDC_CURSOR_BRUSH;
    case ID_TOOL_LINE: return IDC_CURSOR_LINE;
    case ID_TOOL_CURVE: return IDC_CURSOR_CURVE;
    case ID_TOOL_RECT: return IDC_CURSOR_RECT;
    case ID_TOOL_ELLIPSE: return IDC_CURSOR_ELLIPSE;
    case ID_TOOL_POLYGON: return IDC_CURSOR_POLYGON;
    case ID_TOOL_CLONE: return IDC_CURSOR_CLONE;
    default: return 0;
    }
}

}  // namespace

// The paper number is the index, so paper 3 gives 201. Paper 0 and numbers outside the table give
// 0, which LoadBitmapBytes turns into an empty view.
int PaperBitmapId(int paper)
{
    static const int ids[] = {0, 193, 202, 201, 200, 199, 189, 190, 191, 192, 188, 196, 195, 194, 197};
    return paper >= 0 && paper < int(sizeof ids / sizeof ids[0]) ? ids[paper] : 0;
}

// Only types 6 to 15 have a bitmap, and the index is shifted by six: type 7 reads ids[1], 278. For
// the other types BuildDabShape receives an empty view.
int ShapeBitmapId(int type)
{
    static const int ids[] = {279, 278, 218, 212, 213, 214, 215, 217, 216, 321};
    return type >= 6 && type <= 15 ? ids[type - 6] : 0;
}

// Checks the resource in steps and returns the still empty view at the first failure, so callers
// test `bits` instead of an error code.
brush::ByteView LoadBitmapBytes(int id)
{
    brush::ByteView view;
    if (id == 0)
        return view;
    HMODULE module = ::GetModuleHandleA(nullptr);
    HRSRC res = ::FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    HGLOBAL data = res ? ::LoadResource(module, res) : nullptr;
    const BYTE* bytes = data ? static_cast<const BYTE*>(::LockResource(data)) : nullptr;
    const DWORD size = res ? ::SizeofResource(module, res) : 0;
    // Pixel rows start behind the 40-byte header and 256 colour entries of four bytes each, at
    // byte 1064.
    constexpr DWORD kRows = 40 + 256 * 4;
    if (!bytes || size < kRows)
        return view;
    // The resource is not trusted further than its own size.
    BITMAPINFOHEADER h;
    std::memcpy(&h, bytes, sizeof h);
    // A negative height marks a top-down bitmap; only the number of rows is kept.
    const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // The 256 limits also keep stride times height at 65536 or less, so the size sum below cannot
    // overflow.
    if (h.biBitCount != 8 || h.biWidth <= 0 || h.biWidth > 256 || height <= 0 || height > 256)
        return view;
    // Bitmap rows are padded to whole 32-bit words: a width of 10 gives (80 + 31) / 32 * 4 = 12
    // bytes.
    const int stride = (int(h.biWidth) * 8 + 31) / 32 * 4;
    if (size < kRows + DWORD(stride) * DWORD(height))
        return view;
    // The view points into the loaded resource, so its bytes must be neither written nor freed.
    view.bits = bytes + kRows;
    view.stride = stride;
    view.width = int(h.biWidth);
    view.height = int(height);
    return view;
}

CPaintBrushTool::CPaintBrushTool(const char* section, int command, int defaultSize)
    : m_nCommand(command), m_nDefaultSize(defaultSize)
{
    std::strncpy(m_szSection, section ? section : "", sizeof m_szSection - 1);
    // strncpy writes no terminator when the section name fills the space it is given, so the last
    // byte is set by hand.
    m_szSection[sizeof m_szSection - 1] = 0;
    CToolServices* s = ToolServices();
    if (int id = CursorOf(command))
        m_hCursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
    m_brush.size = s->GetProfileInt(m_szSection, "BRUSHSIZE", defaultSize);
    m_brush.type = s->GetProfileInt(m_szSection, "BRUSHTYPE", 0);
    m_brush.edge = s->GetProfileInt(m_szSection, "BRUSHEDGE", 0);
    m_brush.paper = s->GetProfileInt(m_szSection, "BRUSHPAPER", 0);
    // Level 0 clears the custom values; level 1 keeps what the file holds so that writing
    // them back loses nothing. Everything is clamped before a pane shows it.
    for (const CustomKey& k : kCustomKeys)
        m_brush.*k.field = s->InterfaceLevel() == 0 ? 0 : s->GetProfileInt(m_szSection, k.key, 0);
    brush::ClampBrushValues(&m_brush);
    s->CheckBrushBarButton(command, TRUE);
    // Other commands get no pane from this constructor. The interface level picks the pane class
    // and its dialog template together, and the two must match.
    if (command == ID_TOOL_BRUSH || command == ID_TOOL_LINE || command == ID_TOOL_CURVE) {
        int templateId;
        switch (s->InterfaceLevel()) {
        case 0: m_pPane = new CBrushSizePane(this), templateId = IDD_BRUSH_SIZE; break;
        case 1: m_pPane = new CBrushTypePane(this), templateId = IDD_BRUSH_TYPE; break;
        default: m_pPane = new CBrushProPane(this), templateId = IDD_BRUSH_PRO; break;
        }
        s->SetAttribPane(m_pPane, templateId);
    }
    // Placeholder size until PrepareDab takes the real one from m_brush.size at a press.
    m_nBrushW = m_nBrushH = 20;
    // PrepareDab and UpdateDabAngle index these tables, so they must be filled before the first
    // press.
    brush::FillTrigTables(&m_trig);
}

CPaintBrushTool::~CPaintBrushTool()
{
    CToolServices* s = ToolServices();
    s->WriteProfileInt(m_szSection, "BRUSHSIZE", m_brush.size);
    s->WriteProfileInt(m_szSection, "BRUSHTYPE", m_brush.type);
    s->WriteProfileInt(m_szSection, "BRUSHEDGE", m_brush.edge);
    s->WriteProfileInt(m_szSection, "BRUSHPAPER", m_brush.paper);
    s->CheckBrushBarButton(m_nCommand, FALSE);
    // Withdraws the pane while the object still exists; the delete below has to stay after this
    // call.
    s->SetAttribPane(nullptr, 0);
    for (const CustomKey& k : kCustomKeys)
        s->WriteProfileInt(m_szSection, k.key, m_brush.*k.field);
    delete m_pPane;
    m_pPane = nullptr;
    FreeDabBuffers();
}

// Nulling the pointers allows repeated calls, and a null m_pRotatedDab is what makes MakeDabJob
// refuse to paint.
void CPaintBrushTool::FreeDabBuffers()
{
    delete[] m_pDabBuffer;
    delete[] m_pRotatedDab;
    m_pDabBuffer = m_pRotatedDab = nullptr;
}

// Works in a fixed order: clamp, size and angle, buffers, shape, rotation. Every failure path
// frees both buffers, so a half-prepared dab is never left behind.
BOOL CPaintBrushTool::PrepareDab()
{
    // Panes and files may have left anything here: bring every value into its range first.
    brush::ClampBrushValues(&m_brush);
    m_nBrushW = m_nBrushH = m_brush.size;
    const int a = m_brush.angle % 360;
    m_nFixedCos = m_trig.cosine[a];
    m_nFixedSin = m_trig.sine[a];
    FreeDabBuffers();
    const size_t n = size_t(m_nBrushW) * size_t(m_nBrushH);
    // The trailing parentheses zero the buffer, and nothrow turns a shortage of memory into a null
    // pointer for the test below.
    m_pDabBuffer = new (std::nothrow) BYTE[n]();
    m_pRotatedDab = new (std::nothrow) BYTE[n]();
    if (!m_pDabBuffer || !m_pRotatedDab) {
        FreeDabBuffers();
        return FALSE;
    }
    // Work space for BuildDabShape, one larger than the dab in both directions: a size of 20 needs
    // 21 * 21 = 441 ints. It is released on return.
    std::unique_ptr<int[]> scratch(new (std::nothrow) int[size_t(m_nBrushW + 1) * size_t(m_nBrushH + 1)]);
    if (!scratch) {
        FreeDabBuffers();
        return FALSE;
    }
    m_paper = LoadBitmapBytes(PaperBitmapId(m_brush.paper));
    brush::BuildDabShape(m_pDabBuffer, m_nBrushW, m_nBrushH, m_brush.type, m_brush.edge,
                         LoadBitmapBytes(ShapeBitmapId(m_brush.type)), scratch.get());
    // At angle 0 the shape is copied unrotated even when angleVar is set, because MakeDabJob then
    // turns it again for each dab.
    if (m_brush.angle == 0)
        std::memcpy(m_pRotatedDab, m_pDabBuffer, n);
    else
        UpdateDabAngle();
    return TRUE;
}

// Rotates from the untouched m_pDabBuffer into m_pRotatedDab each time, so repeated turns within a
// stroke do not add up rounding losses.
void CPaintBrushTool::UpdateDabAngle()
{
    if (!m_pDabBuffer || !m_pRotatedDab)
        return;
    // The round type looks the same at any angle, and dabs under four pixels are not rotated
    // either; both are copied as they are.
    if (m_brush.type == 1 || m_nBrushW < 4 || m_nBrushH < 4) {
        std::memcpy(m_pRotatedDab, m_pDabBuffer, size_t(m_nBrushW) * size_t(m_nBrushH));
        return;
    }
    int S = m_nFixedSin, C = m_nFixedCos;
    // Mode 1 follows the direction from the last dab to this one, mode 2 takes a random whole
    // degree from 0 to 359. Any other mode keeps the fixed angle set by PrepareDab.
    if (m_brush.angleVar == 1 || m_brush.angleVar == 2) {
        const int a = m_brush.angleVar == 1 ? brush::StrokeAngle(m_ptLastDab.x, m_ptLastDab.y, m_ptDab.x, m_ptDab.y)
                                            : std::rand() % 360;
        S = m_trig.sine[a % 360];
        C = m_trig.cosine[a % 360];
    }
    brush::RotateDab(m_pDabBuffer, m_pRotatedDab, m_nBrushW, m_nBrushH, S, C);
}

void CPaintBrushTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    if (m_brush.type == 4 || m_brush.type == 5)
        m_nSpacingDivisor = 20;
    // Without dab buffers the base handler is not called, so no stroke begins from this press.
    if (!PrepareDab())
        return;
    CBrushTool::OnLButtonDown(flags, x, y, view);
}

// Reports TRUE even when RenderDab had nothing to paint, as for the first dab of a stroke that
// follows its direction.
BOOL CPaintBrushTool::PaintDab()
{
    RenderDab(m_rcImage, BeforeRows(), ImageRows(), m_rcWork, m_nKind, m_paint[0], m_paint[1], m_paint[2]);
    return TRUE;
}

void CPaintBrushTool::RenderDab(const RECT& imageRect, const brush::ImageRows& before, const brush::ImageRows& image,
                                const RECT& dabRect, int kind, BYTE red, BYTE green, BYTE blue)
{
    brush::DabJob job;
    // job.palette may point into this array, so it has to live until brush::RenderDab returns.
    brush::RGB3 palette[256];
    brush::ImageRows clipped;
    // Without a copy from before the stroke, the image itself serves as the source.
    if (MakeDabJob(imageRect, image, dabRect, kind, red, green, blue, &job, palette, &clipped))
        brush::RenderDab(before.bits ? before : image, clipped, m_mask, job);
}

bool CPaintBrushTool::MakeDabJob(const RECT& imageRect, const brush::ImageRows& image, const RECT& dabRect, int kind,
                                 BYTE red, BYTE green, BYTE blue, brush::DabJob* out, brush::RGB3* palette,
                                 brush::ImageRows* clipped)
{
    // A direction needs two points, so in this mode nothing is painted while the first dab is
    // pending.
    if (m_brush.angleVar == 1 && m_bFirstDabPending)
        return false;
    if (!m_pRotatedDab || !image.bits || image.kind != kind)
        return false;
    // Only the brush and clone commands read the pen; the others pass full pressure, 255.
    const bool pressure = (m_nCommand == ID_TOOL_BRUSH || m_nCommand == ID_TOOL_CLONE) && m_bPressure;
    m_brush.trans = brush::PressureOpacity(pressure, pressure ? ToolServices()->GetPenPressure() : 255);

    brush::DabJob& job = *out;
    job.dab = m_pRotatedDab;
    // Right and bottom come from the brush size, not from dabRect, so the rectangle matches the
    // dab buffer's dimensions.
    job.dabRect = brush::Rect{dabRect.left, dabRect.top, dabRect.left + m_nBrushW, dabRect.top + m_nBrushH};
    job.opacity = m_brush.trans;
    job.paper = m_paper;
    job.logic = m_brush.logic;
    // The variation is drawn anew for each dab, from the unvaried paint colour, so it does not
    // drift along the stroke.
    const brush::RGB3 c = brush::VaryColour(brush::RGB3{red, green, blue}, m_brush.hvar, m_brush.vvar, m_brush.svar,
                                            std::rand);
    job.r = c.r, job.g = c.g, job.b = c.b;
    job.index = m_nPaintIndex;
    // Rewrites the buffer that job.dab already points to, so the job sees the new angle.
    if (m_brush.angleVar != 0)
        UpdateDabAngle();
    // Kinds 16 and 8 get no palette here, and neither does logic 0.
    if (job.logic != 0 && kind != 16 && kind != 8) {
        if (const RGBQUAD* bar = ToolServices()->ColorBarPalette()) {
            for (int i = 0; i < 256; ++i)
                palette[i] = brush::RGB3{bar[i].rgbRed, bar[i].rgbGreen, bar[i].rgbBlue};
            job.palette = palette;
        }
    }
    *clipped = image;
    // Only the right and bottom edges are cut: an image 100 wide with imageRect.right at 80 is
    // painted up to column 79.
    clipped->width = imageRect.right < image.width ? int(imageRect.right) : image.width;
    clipped->height = imageRect.bottom < image.height ? int(imageRect.bottom) : image.height;
    return true;
}

void CPaintBrushTool::EndStroke(int x, int y)
{
    // The base class ends the stroke while the dab buffers still exist; they are freed afterwards,
    // and the next press builds new ones.
    CBrushTool::EndStroke(x, y);
    FreeDabBuffers();
}

// Values arrive unclamped, with 0 for a missing key, and the interface level is not consulted as
// it is in the constructor.
void ReadCustomBrushKeys(const char* section, brush::BrushValues* v)
{
    for (const CustomKey& k : kCustomKeys)
        v->*k.field = ToolServices()->GetProfileInt(section, k.key, 0);
}

void WriteCustomBrushKeys(const char* section, const brush::BrushValues& v)
{
    for (const CustomKey& k : kCustomKeys)
        ToolServices()->WriteProfileInt(section, k.key, v.*k.field);
}
