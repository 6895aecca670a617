/*
 * Measures the contrast between colours and, where it is too low, moves a colour's lightness until
 * it can be read. ReadableColour decides whether a design colour may stay; NearestReadable
 * searches through ToHsl and ToRgb, keeping hue and saturation. Each candidate is rounded to 8-bit
 * channels before it is measured, so the contrast tested is that of the colour returned.
 */
#include "core/colour/Contrast.h"

#include <algorithm>
#include <cmath>

namespace tallowin {

namespace {
    // Lightness is searched in steps of 1/LightnessSteps, finer than 8-bit channels resolve.
    constexpr int LightnessSteps = 1000;

    // Undoes the sRGB curve, since luminance adds up only in linear light. Channel 10 (0.039)
    // falls on the straight part, channel 11 (0.043) on the power curve.
    double Linear(std::uint8_t channel)
    {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }

    struct Hsl {
        double hue = 0; // degrees, 0 to 360
        double saturation = 0;
        double lightness = 0;
    };

    Hsl ToHsl(Rgb colour)
    {
        const double r = colour.red / 255.0;
        const double g = colour.green / 255.0;
        const double b = colour.blue / 255.0;
        const double high = std::max({ r, g, b });
        const double low = std::min({ r, g, b });
        Hsl hsl;
        hsl.lightness = (high + low) / 2;
        const double chroma = high - low;
        if (chroma == 0)
            return hsl;
        // The divisor cannot be zero: a chroma above 0 puts the lightness strictly between 0 and
        // 1.
        hsl.saturation = chroma / (1 - std::abs(2 * hsl.lightness - 1));
        double sixths = 0;
        if (high == r)
            sixths = std::fmod((g - b) / chroma + 6, 6);
        else if (high == g)
            sixths = (b - r) / chroma + 2;
        else
            sixths = (r - g) / chroma + 4;
        hsl.hue = sixths * 60;
        return hsl;
    }

    Rgb ToRgb(const Hsl& hsl)
    {
        const double a = hsl.saturation * std::min(hsl.lightness, 1 - hsl.lightness);
        // Pure red has hue 0, lightness 0.5 and `a` 0.5. Channel 0 has k = 0, clamped to -1,
        // giving 1; channels 8 and 4 clamp to 1, giving 0.
        const auto channel = [&](double n) {
            const double k = std::fmod(n + hsl.hue / 30, 12);
            const double value = hsl.lightness - a * std::clamp(std::min(k - 3, 9 - k), -1.0, 1.0);
            return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
        };
        return { channel(0), channel(8), channel(4) };
    }

    double LowestContrast(Rgb colour, std::span<const Rgb> against)
    {
        // 21 is the highest ratio there is, white on black: 1.05 / 0.05. An empty `against`
        // returns it.
        double lowest = 21;
        for (const Rgb other : against)
            lowest = std::min(lowest, ContrastRatio(colour, other));
        return lowest;
    }
} // namespace

double RelativeLuminance(Rgb colour)
{
    return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green)
        + 0.0722 * Linear(colour.blue);
}

double ContrastRatio(Rgb a, Rgb b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb NearestReadable(Rgb colour, std::span<const Rgb> against, double minimum)
{
    if (LowestContrast(colour, against) >= minimum)
        return colour;
    const Hsl original = ToHsl(colour);
    const int start = static_cast<int>(std::lround(original.lightness * LightnessSteps));
    Rgb best = colour;
    double bestContrast = LowestContrast(colour, against);
    // Outwards from the colour's own lightness, one step darker and one lighter at a time.
    for (int distance = 1; distance <= LightnessSteps; ++distance) {
        // The darker step is tried first and so wins when both would do at the same distance.
        for (const int step : { start - distance, start + distance }) {
            if (step < 0 || step > LightnessSteps)
                continue;
            Hsl candidate = original;
            candidate.lightness = static_cast<double>(step) / LightnessSteps;
            const Rgb rgb = ToRgb(candidate);
            const double contrast = LowestContrast(rgb, against);
            if (contrast >= minimum)
                return rgb;
            // Strictly greater, so of equal contrasts the one nearest the original stays. This is
            // the answer when no lightness reaches `minimum`.
            if (contrast > bestContrast) {
                best = rgb;
                bestContrast = contrast;
            }
        }
    }
    return best;
}

Rgb ReadableColour(Rgb design, std::span<const Rgb> against, double designContrast)
{
    // A design whose own contrast is below MinimumContrast is held only to that lower value.
    if (LowestContrast(design, against) >= std::min(MinimumContrast, designContrast))
        return design;
    return NearestReadable(design, against);
}

} // namespace tallowin
