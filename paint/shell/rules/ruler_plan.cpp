// Ruler scale plans and position texts.
#include "ruler_plan.h"

#include <cmath>
#include <cstdio>

namespace {

// Minor tick lengths of the inch table by kind (ticks between labels) and tick index.
int InchTickLength(int kind, int labelInches, int i)
{
    if (kind == labelInches)
        return i % 5 == 0 ? 6 : 4;
    // The lengths follow the binary fractions of the label spacing. With 31 ticks, number 16 is
    // the half (8), 8 and 24 the quarters (6), then the eighths (5), the sixteenths (4) and the
    // odd thirty-seconds (3).
    switch (kind) {
    case 31: return i % 16 == 0 ? 8 : i % 8 == 0 ? 6 : i % 4 == 0 ? 5 : (i & 1) ? 3 : 4;
    case 15: return i % 8 == 0 ? 8 : i % 4 == 0 ? 6 : (i & 1) == 0 ? 5 : 4;
    case 7: return i % 4 == 0 ? 8 : (i & 1) == 0 ? 6 : 4;
    case 3: return (i & 1) == 0 ? 8 : 4;
    default: return 4;
    }
}

void FillInchTicks(RulerScalePlan& plan, int kind, int labelInches)
{
    plan.minor.clear();
    for (int i = 1; i <= kind; ++i)
        plan.minor.push_back(InchTickLength(kind, labelInches, i));
}

// The finest division of the label spacing whose parts are at least 5 pixels; 0: none.
int FinestParts(double spacing, const int* parts)
{
    // The lists run from the finest division to the coarsest and end with 0, so the first fit is
    // the answer. A spacing of 96 pixels fails at 32 parts (3 pixels) and takes 16 (6 pixels).
    for (; *parts; ++parts)
        if (spacing / *parts >= 5)
            return *parts;
    return 0;
}

const int kInchParts[] = {32, 16, 8, 4, 2, 0};

int LabelsPerUnitStep(double pixelsPerUnit)
{
    // Labels are meant to be about 30 pixels apart. Units of 12 pixels give a step of 3 and thus
    // 36 pixels; because of the rounding, units of 25 pixels keep a step of 1.
    return pixelsPerUnit >= 30 ? 1 : int(std::floor(30 / pixelsPerUnit + 0.5));
}

// Minor ticks of a scale labelled every `labelInches` inches of `ppi` pixels.
void InchMinorTicks(RulerScalePlan& plan, double ppi, int labelInches)
{
    const int parts = FinestParts(plan.labelSpacing, kInchParts);
    if (parts)
        FillInchTicks(plan, parts - 1, labelInches);
    else if (labelInches >= 2 && ppi >= 5)
        FillInchTicks(plan, labelInches - 1, labelInches - 1);   // whole inches: every fifth 6
}

void PlanCentimetres(RulerScalePlan& plan, double ppcm)
{
    const int s = LabelsPerUnitStep(ppcm);
    plan.labelStep = s;
    plan.labelSpacing = s * ppcm;
    int between = 0;
    // The branches try millimetres, then fifths, then halves, each needing 5 pixels per part. At
    // 96 dpi and scale 1 a centimetre has 37.8 pixels, so fifths are chosen, with 4 ticks between
    // labels; at 300 dpi there are 118 and each millimetre gets a tick.
    if (ppcm / 10 >= 5) {
        between = 10 * s - 1;
        for (int i = 1; i <= between; ++i)
            plan.minor.push_back(i % 5 == 0 ? 8 : 3);
        if (s == 1 && ppcm > 140)
            plan.halfLabelTick = 5;
    } else if (ppcm / 5 >= 5) {
        plan.minor.assign(5 * s - 1, 4);
    } else if (ppcm / 2 >= 5) {
        between = 2 * s - 1;
        // Even ticks fall on whole centimetres and are the long ones: 12 pixels per centimetre
        // give a label every 3 cm and 5 ticks, of which the second and fourth are long.
        for (int i = 1; i <= between; ++i)
            plan.minor.push_back(i % 2 == 0 ? 8 : 3);
    } else if (s >= 2 && s * ppcm / (s - 1) >= 5) {
        plan.minor.assign(s - 1, 4);
    }
}

void PlanInches(RulerScalePlan& plan, double ppi)
{
    const int s = LabelsPerUnitStep(ppi);
    plan.labelStep = s;
    plan.labelSpacing = s * ppi;
    InchMinorTicks(plan, ppi, s);
}

void PlanPoints(RulerScalePlan& plan, double ppi)
{
    static const int k36[] = {32, 16, 8, 4, 2, 0}, k12[] = {12, 6, 4, 3, 2, 0}, k6[] = {6, 3, 2, 0}, k3[] = {3, 0};
    struct Choice {
        int points;
        const int* parts;   // ends with 0
    };
    // The steps are tried in rising order, and the first one at least 30 pixels wide is used. At
    // 96 pixels per inch that is 36 points with 48 pixels, divided into 8 parts of 6 pixels.
    static const Choice choices[] = {{1, k36}, {3, k3}, {6, k6}, {12, k12}, {36, k36}};
    for (const Choice& c : choices) {
        const double spacing = ppi * c.points / 72;
        if (spacing < 30)
            continue;
        plan.labelStep = c.points;
        plan.labelSpacing = spacing;
        const int parts = FinestParts(spacing, c.parts);
        if (parts)
            FillInchTicks(plan, parts - 1, 1);
        return;
    }
    // Below 60 pixels per inch even 36 points are too narrow, so the labels move to whole inches
    // and their values count in steps of 72.
    const int s = LabelsPerUnitStep(ppi);
    plan.labelStep = 72 * s;
    plan.labelSpacing = s * ppi;
    InchMinorTicks(plan, ppi, s);
}

// 1, 2 or 5 times a power of ten nearest to v (leading digit 1; 2-3; 4-7; 8-9 -> 10).
int RoundToNiceStep(int v)
{
    if (v < 1)
        return 1;
    int power = 1;
    while (v / power >= 10)
        power *= 10;
    // Only the leading digit counts: 37 becomes 20, 64 becomes 50 and 85 becomes 100.
    const int lead = v / power;
    return power * (lead == 1 ? 1 : lead <= 3 ? 2 : lead <= 7 ? 5 : 10);
}

void PlanPixels(RulerScalePlan& plan, double scale)
{
    // `scale` is the number of image pixels per ruler pixel, so this aims at labels 50 ruler
    // pixels apart.
    int m = RoundToNiceStep(int(std::floor(50 * scale)));
    // Rounding down can bring the labels too close. At scale 0.75, 37 becomes 20, only 26.7 pixels
    // wide; doubling gives 40, which rounds to 50 and 66.7 pixels.
    if (m / scale < 30)
        m = RoundToNiceStep(2 * m);
    plan.labelStep = m;
    plan.labelSpacing = m / scale;
    int c = m, k = 1;
    // The step is reduced to a base of at most 50, or 10 for powers of ten, so one set of tables
    // serves all magnitudes: 200 becomes c = 20 with k = 10.
    while (c >= 100) {
        c /= 10;
        k *= 10;
    }
    struct Step {
        int every;
        int between;
    };
    // In each entry `every` times (`between` + 1) equals the base, as in 5 x 10 = 50, so the ticks
    // divide the label spacing evenly. Finer divisions come first.
    static const Step k50[] = {{5, 9}, {10, 4}}, k20[] = {{2, 9}, {5, 3}}, k10[] = {{1, 9}, {2, 4}, {5, 1}},
                      k5[] = {{1, 4}}, k2[] = {{1, 1}};
    const Step* steps = nullptr;
    int count = 0;
    switch (c) {
    case 50: steps = k50, count = 2; break;
    case 20: steps = k20, count = 2; break;
    case 10: steps = k10, count = 3; break;
    case 5: steps = k5, count = 1; break;
    case 2: steps = k2, count = 1; break;
    default: break;
    }
    for (int s = 0; s < count; ++s) {
        const Step& st = steps[s];
        if (int(st.every * k / scale) < 5)
            continue;
        for (int i = 1; i <= st.between; ++i)
            plan.minor.push_back((st.between == 9 && i == 5) || (st.between == 3 && i == 2) ? 6 : 4);
        return;
    }
}

}  // namespace

RulerScalePlan PlanRulerScale(int unit, int dpi, double scale)
{
    RulerScalePlan plan;
    // Written as a negation, the test also turns away a scale that is not a number.
    if (dpi <= 0 || !(scale > 0))
        return plan;
    switch (unit) {
    case RULER_CM: PlanCentimetres(plan, dpi / 2.54 / scale); break;
    case RULER_INCH: PlanInches(plan, dpi / scale); break;
    case RULER_POINT: PlanPoints(plan, dpi / scale); break;
    case RULER_PIXEL: PlanPixels(plan, scale); break;
    default: break;
    }
    return plan;
}

std::vector<RulerMark> LayoutRuler(const RulerScalePlan& plan, int start, int end, int scroll)
{
    std::vector<RulerMark> marks;
    const double d = plan.labelSpacing;
    if (!(d > 0) || end < start)
        return marks;
    const int offset = scroll > 0 ? scroll : 0;
    const int between = int(plan.minor.size());
    // The start is the last label at or before the scroll offset, because its ticks may be visible
    // when it is not. With a spacing of 50 and a scroll of 120, j starts at 2, whose label lies 20
    // pixels before `start`.
    for (long long j = (long long)(offset / d);; ++j) {
        // Each position is computed afresh from j, so fractional spacings do not add up rounding
        // errors along the ruler.
        const double labelPos = start + d * double(j) - offset;
        if (labelPos > end)
            break;
        const int value = int(j * plan.labelStep);
        if (labelPos >= start)
            marks.push_back({int(std::lround(labelPos)), kRulerMajorTick, true, false, value});
        for (int i = 1; i <= between; ++i) {
            const double pos = labelPos + d * i / (between + 1);
            if (pos < start)
                continue;
            if (pos > end)
                break;
            // A minor mark carries the value of the label before it.
            marks.push_back({int(std::lround(pos)), plan.minor[size_t(i - 1)], false, i == plan.halfLabelTick, value});
        }
    }
    return marks;
}

namespace {

// `decimals` digits after the point, rounded half up in magnitude; the sign only for a
// value that does not round to zero.
std::string FixedText(double v, int decimals)
{
    const long long factor = decimals == 2 ? 100 : 1000;
    const bool negative = v < 0;
    // The small addend catches products that fall just short of a half: 1.005 x 100 is slightly
    // below 100.5 in binary and would otherwise give 1.00 instead of 1.01.
    const long long scaled = (long long)std::floor(std::fabs(v) * double(factor) + 0.5 + 1e-9);
    char buf[48];
    // The fraction is padded with zeros, so 205 hundredths print as 2.05. The sign depends on
    // `scaled`, which makes -0.004 with two decimals 0.00.
    snprintf(buf, sizeof buf, "%s%lld.%0*lld", negative && scaled ? "-" : "", scaled / factor, decimals, scaled % factor);
    return buf;
}

}  // namespace

void FormatRulerPosition(int x, int y, unsigned resolution, int unit, double* xOut, double* yOut,
                         std::string* xText, std::string* yText)
{
    // The low 16 bits hold the horizontal resolution and the high 16 bits the vertical one. With
    // 96 in both, x = 48 is 0.500 inches or 1.27 cm.
    const double rx = double(resolution & 0xFFFF), ry = double(resolution >> 16);
    double fx = 0, fy = 0;
    int decimals = 0;
    bool known = true;
    switch (unit) {
    case RULER_CM: fx = x / rx * 2.54, fy = y / ry * 2.54, decimals = 2; break;
    case RULER_INCH: fx = x / rx, fy = y / ry, decimals = 3; break;
    case RULER_POINT: fx = x / rx * 72, fy = y / ry * 72, decimals = 3; break;
    case RULER_PIXEL: fx = x, fy = y; break;
    default: known = false; break;
    }
    // The divisions above may have produced infinities or NaN here; they are floating point, so
    // they do not trap, and the results are replaced by 0 before they are handed out.
    if (known && unit != RULER_PIXEL && (rx == 0 || ry == 0))
        known = false;   // no resolution: nothing to convert with
    if (!known) {
        fx = fy = 0;
    }
    if (xOut)
        *xOut = fx;
    if (yOut)
        *yOut = fy;
    // In this case the numbers are 0 but the texts keep what the caller had in them.
    if (!known)
        return;
    if (unit == RULER_PIXEL) {
        if (xText)
            *xText = std::to_string(x);
        if (yText)
            *yText = std::to_string(y);
        return;
    }
    if (xText)
        *xText = FixedText(fx, decimals);
    if (yText)
        *yText = FixedText(fy, decimals);
}
