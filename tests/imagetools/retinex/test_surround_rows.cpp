// The rows of the surrounds as the rendering takes them: band by band, each
// row overwritten once it is taken, as the rendering writes its result in
// place. Whatever has been overwritten, a row's lone figures are those of the
// input.
#include "retinex/engine_input.h"
#include "retinex/engine_pixel_model.h"
#include "retinex/engine_surrounds.h"

#include "retinex_test_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <vector>

namespace {

using namespace lumenade::retinex;
using namespace lumenade::retinex::engine;
using retinex_test::Picture;

// A dim scene with dark and bright flecks scattered over it, some of them on
// the first and last rows of the bands.
Picture FleckedScene(int width, int height)
{
    Picture p = retinex_test::MakeGreyScene(width, height, 0.6, 8.0);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> column(1, width - 2);
    auto fleck = [&](int y, bool dark) {
        std::uint8_t* px = &p.pixels[3 * (static_cast<std::size_t>(y) * width + column(random))];
        for (int c = 0; c < 3; ++c)
            px[c] = dark ? px[c] / 3 : static_cast<std::uint8_t>(std::min(255, px[c] * 2 + 20));
    };
    for (int y = 0; y < height; ++y) {
        fleck(y, true);
        if (y % 3 == 0)
            fleck(y, false);
    }
    return p;
}

TEST(SurroundRows, LoneFiguresStayThoseOfTheInputAsRowsAreOverwritten)
{
    // Three whole bands and a short one; rows of a band overwritten as they
    // are taken, the later bands first (another thread may finish them
    // before this one starts).
    const int width = 70, height = 3 * kRowBand + 5;
    Picture input = FleckedScene(width, height);
    Picture work = input;
    RetinexOptions options;
    const ScaleSplit scales = SplitScales(EffectiveScales(options));
    const std::array<float, 256> noise = EstimateNoise(input.View());
    const PixelModel model = MakePixelModel(RenderingFor(RetinexMode::Scenic, 0.0), scales, noise, true);
    SurroundPlanes planes(work.View(), scales, model.logPixel, noise, 0.0f, [](int) {});
    const ColourLight light(work.View(), model.logPixel, model.logColour, model.colourFromLog);
    const SurroundRows untouched = planes.Rows(input.View(), model.logPixel, model.logColour, light);
    const SurroundRows rows = planes.Rows(work.View(), model.logPixel, model.logColour, light);

    // Each row taken alone from the untouched input.
    std::vector<std::vector<float>> expected(height);
    for (int y = 0; y < height; ++y) {
        SurroundRows::Scratch scratch;
        const Surrounds at = untouched.Row(y, scratch);
        ASSERT_NE(at.lone, nullptr);
        expected[y].assign(at.lone, at.lone + width);
    }
    int lone = 0;
    for (const auto& row : expected)
        lone += static_cast<int>(std::count_if(row.begin(), row.end(), [](float v) { return v != 0.0f; }));
    ASSERT_GT(lone, height) << "the flecks stand out of their neighbours";

    // The statistics' way, every other row with one scratch, on the input.
    {
        SurroundRows::Scratch scratch;
        for (int y = 0; y < height; y += 2) {
            const Surrounds at = rows.Row(y, scratch);
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(at.lone[x], expected[y][x]) << "every other row, row " << y << " x " << x;
        }
    }
    // The rendering's way.
    for (int band = (height - 1) / kRowBand; band >= 0; --band) {
        SurroundRows::Scratch scratch;
        for (int y = band * kRowBand; y < std::min(height, (band + 1) * kRowBand); ++y) {
            const Surrounds at = rows.Row(y, scratch);
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(at.lone[x], expected[y][x]) << "band " << band << ", row " << y << " x " << x;
            std::uint8_t* line = work.pixels.data() + 3 * static_cast<std::size_t>(y) * width;
            for (int k = 0; k < 3 * width; ++k)
                line[k] = static_cast<std::uint8_t>(255 - line[k]);
        }
    }
}

// A thread's scratch goes from task to task and from picture to picture:
// the rows it kept of another picture are never taken for this one's.
TEST(SurroundRows, ThreadScratchKeepsNoRowsOfThePictureBefore)
{
    RetinexOptions options;
    const ScaleSplit scales = SplitScales(EffectiveScales(options));
    struct Taken {
        Picture picture;
        std::array<float, 256> noise;
        PixelModel model;
        std::optional<SurroundPlanes> planes;
        std::optional<ColourLight> light;
        SurroundRows rows;
    };
    auto take = [&](Picture picture, Taken& t) {
        t.picture = std::move(picture);
        t.noise = EstimateNoise(t.picture.View());
        t.model = MakePixelModel(RenderingFor(RetinexMode::Scenic, 0.0), scales, t.noise, true);
        t.planes.emplace(t.picture.View(), scales, t.model.logPixel, t.noise, 0.0f, [](int) {});
        t.light.emplace(t.picture.View(), t.model.logPixel, t.model.logColour, t.model.colourFromLog);
        t.rows = t.planes->Rows(t.picture.View(), t.model.logPixel, t.model.logColour, *t.light);
    };
    Taken before, now;
    // The other picture much darker, so that a row of it taken for this
    // one's row above would make every pixel below stand out.
    Picture other = FleckedScene(70, kRowBand + 3);
    for (std::uint8_t& v : other.pixels)
        v = static_cast<std::uint8_t>(v / 4);
    take(std::move(other), before);
    take(FleckedScene(70, 2 * kRowBand), now);
    // The rendering's way over the first rows of the other picture, which
    // leaves the scratch holding the eye logs of its rows 1 and 2; then this
    // picture's every other row, the statistics' way, whose row 2 looks for
    // row 1 above it.
    {
        SurroundRows::Scratch& scratch = SurroundRows::ThreadScratch();
        for (int y = 0; y < 2; ++y)
            before.rows.Row(y, scratch);
    }
    SurroundRows::Scratch& scratch = SurroundRows::ThreadScratch();
    for (int y = 0; y < now.picture.height; y += 2) {
        const Surrounds at = now.rows.Row(y, scratch);
        SurroundRows::Scratch fresh;
        const Surrounds alone = now.rows.Row(y, fresh);
        for (int x = 0; x < now.picture.width; ++x)
            ASSERT_EQ(at.lone[x], alone.lone[x]) << "row " << y << " x " << x;
    }
}

}  // namespace
