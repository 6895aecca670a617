// Contrast of colours as WCAG 2 measures it, and the nearest readable colour of a hue.
#include "core/colour/Contrast.h"

#include <gtest/gtest.h>
#include <vector>

namespace tallowin {

void PrintTo(Rgb c, std::ostream* out)
{
    *out << '(' << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ')';
}

namespace {
    constexpr Rgb Black { 0, 0, 0 };
    constexpr Rgb White { 255, 255, 255 };
    constexpr Rgb Red { 255, 0, 0 };

    struct RatioCase {
        Rgb a;
        Rgb b;
        double ratio;
    };

    TEST(ContrastTest, ShouldMeasureContrastAsWcagDoesEitherWayRound)
    {
        const RatioCase cases[] = {
            { Black, White, 21.0 }, { White, White, 1.0 },
            { Red, White, 3.998 }, // the pure red of weekend numbers on white
            { { 119, 119, 119 }, White, 4.478 }, // #777777, known just below 4.5
            { { 118, 118, 118 }, White, 4.542 }, // #767676, the grey that passes
            { { 0, 0, 255 }, White, 8.592 },
            { { 221, 238, 255 }, White, 1.183 }, // white on today's tint, unreadable
        };
        for (const RatioCase& c : cases) {
            EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.001);
            EXPECT_NEAR(ContrastRatio(c.b, c.a), c.ratio, 0.001);
        }
        EXPECT_DOUBLE_EQ(RelativeLuminance(Black), 0.0);
        EXPECT_DOUBLE_EQ(RelativeLuminance(White), 1.0);
        EXPECT_NEAR(RelativeLuminance(Red), 0.2126, 1e-9);
    }

    struct NearestCase {
        const char* what;
        Rgb colour;
        std::vector<Rgb> against;
        Rgb expected;
    };

    // The expected colours agree with a reference search over Python's colorsys HLS.
    TEST(ContrastTest, ShouldFindTheNearestLightnessOfTheSameHueThatReads)
    {
        const NearestCase cases[] = {
            { "readable already", Black, { White }, Black },
            { "grey one step darker", { 119, 119, 119 }, { White }, { 118, 118, 118 } },
            { "red darkened on white", Red, { White }, { 238, 0, 0 } },
            { "red lightened on near-black", Red, { { 30, 30, 30 } }, { 255, 46, 46 } },
            { "black text lightened on a dark panel", Black, { { 53, 53, 53 } },
                { 157, 157, 157 } },
            { "today's tint darkened under white text", { 221, 238, 255 }, { White },
                { 0, 116, 232 } },
            { "a header band darkened under white text", { 191, 205, 219 }, { White },
                { 87, 121, 155 } },
            { "against black and white both: a middle grey", { 200, 200, 200 }, { Black, White },
                { 118, 118, 118 } },
        };
        for (const NearestCase& c : cases) {
            SCOPED_TRACE(c.what);
            const Rgb found = NearestReadable(c.colour, c.against);
            EXPECT_EQ(found, c.expected);
            for (const Rgb other : c.against)
                EXPECT_GE(ContrastRatio(found, other), MinimumContrast);
        }
    }

    TEST(ContrastTest, ShouldGiveTheBestCompromiseWhereNoLightnessReaches)
    {
        // No grey has 5:1 against both black and white; the best has about 4.58 with each.
        const std::vector<Rgb> both { Black, White };
        const Rgb found = NearestReadable({ 200, 200, 200 }, both, 5.0);
        EXPECT_NEAR(ContrastRatio(found, Black), 4.58, 0.05);
        EXPECT_NEAR(ContrastRatio(found, White), 4.58, 0.05);
    }

    TEST(ContrastTest, ShouldKeepTheDesignsColourWhereItReadsAsWellAsTheDesignsOwnPair)
    {
        const std::vector<Rgb> white { White };
        const double designed = ContrastRatio(Red, White); // below 4.5 by design
        EXPECT_EQ(ReadableColour(Red, white, designed), Red);
        // A theme whose window is a shade darker than the design's: the pair reads worse than
        // designed, and the colour reaches the full contrast.
        const std::vector<Rgb> offWhite { { 240, 240, 240 } };
        const Rgb onOffWhite = ReadableColour(Red, offWhite, designed);
        EXPECT_NE(onOffWhite, Red);
        EXPECT_GE(ContrastRatio(onOffWhite, offWhite[0]), MinimumContrast);
        // Without a design pair below it the colour must reach 4.5 everywhere.
        EXPECT_EQ(ReadableColour(Red, white), (Rgb { 238, 0, 0 }));
        EXPECT_EQ(ReadableColour(Black, white), Black);
    }

} // namespace
} // namespace tallowin
