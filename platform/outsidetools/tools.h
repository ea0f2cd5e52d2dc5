// The named tools of the library, in registration order, and what each one is.
#pragma once

namespace qdnamed {

enum Tool {
    kConvertTo24, kConvertTo8g, kConvertTo8p, kConvertTo1, kConvertTo4p,
    kImageRotate,
    kSharpFilt, kHeavySharpFilt, kSmoothSimp, kOutlineFilt, kMinimumEffect, kMaximumEffect, kGrahamFilt, kMedianFilt,
    kColorFill, kRainbowFill, kGradientFill,
    kToolCount
};

}  // namespace qdnamed
