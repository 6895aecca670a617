// Readable colours: the relative luminance and contrast ratio of WCAG 2, and the nearest colour
// of a hue that reads against given colours, for the colours the windows fix whatever the
// desktop's theme.
#pragma once

#include <cstdint>
#include <span>

namespace tallowin {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

// The contrast text needs against its background (WCAG 2, level AA, text of any size).
inline constexpr double MinimumContrast = 4.5;

// The relative luminance of an sRGB colour: 0 for black to 1 for white.
double RelativeLuminance(Rgb colour);
// (L1 + 0.05) / (L2 + 0.05), L1 the lighter of the two: from 1 (equal) to 21 (black and white).
double ContrastRatio(Rgb a, Rgb b);

// The colour of `colour`'s hue and saturation (HSL) nearest it in lightness whose contrast with
// each of `against` is at least `minimum`: `colour` itself when it has that contrast already.
// Where no lightness reaches it (against both a light and a dark colour), the one whose lowest
// contrast is highest.
Rgb NearestReadable(Rgb colour, std::span<const Rgb> against, double minimum = MinimumContrast);

// The colour to show for one the design fixes, set against the theme's `against`: the design's
// colour itself where its lowest contrast reaches MinimumContrast, or reaches `designContrast`,
// the contrast of the pair as the design draws it (a pair the design sets below
// MinimumContrast keeps its look in the design's own colours); else NearestReadable.
Rgb ReadableColour(
    Rgb design, std::span<const Rgb> against, double designContrast = MinimumContrast);

} // namespace tallowin
