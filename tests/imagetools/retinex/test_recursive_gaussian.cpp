// The recursive Gaussian against a direct Gaussian convolution with the same
// edge rule (outermost pixels repeated), at the engine's default sigmas and on
// pictures smaller than the sigma.
#include "retinex/recursive_gaussian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using lumenade::retinex::RecursiveGaussian;

// Separable convolution with a sampled, normalised Gaussian of radius 4 sigma.
std::vector<float> DirectBlur(const std::vector<float>& in, int w, int h, double sigma)
{
    const int r = static_cast<int>(std::ceil(4 * sigma));
    std::vector<double> k(2 * r + 1);
    double sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += k[i + r] = std::exp(-0.5 * i * i / (sigma * sigma));
    for (double& v : k)
        v /= sum;
    std::vector<double> rows(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double a = 0;
            for (int i = -r; i <= r; ++i)
                a += k[i + r] * in[y * w + std::clamp(x + i, 0, w - 1)];
            rows[y * w + x] = a;
        }
    std::vector<float> out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double a = 0;
            for (int i = -r; i <= r; ++i)
                a += k[i + r] * rows[std::clamp(y + i, 0, h - 1) * w + x];
            out[y * w + x] = static_cast<float>(a);
        }
    return out;
}

// Hard edges, a gradient and noise over 0..255: the worst case for the
// recursive approximation is the step.
std::vector<float> TestPattern(int w, int h)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(0, 40);
    std::vector<float> p(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[y * w + x] = (x < w / 3 ? 200.0f : 20.0f) + (y > h / 2 ? 15.0f : 0.0f) + 0.1f * x + noise(rng);
    return p;
}

struct BlurCase {
    double sigma;
    int width, height;
};

class RecursiveGaussianMatch : public testing::TestWithParam<BlurCase> {};

TEST_P(RecursiveGaussianMatch, AgreesWithDirectConvolution)
{
    const BlurCase c = GetParam();
    std::vector<float> image = TestPattern(c.width, c.height);
    const std::vector<float> expected = DirectBlur(image, c.width, c.height, c.sigma);
    RecursiveGaussian(c.sigma).Blur(image.data(), c.width, c.height, c.width);
    double worst = 0, total = 0;
    for (std::size_t i = 0; i < image.size(); ++i) {
        const double e = std::fabs(image[i] - expected[i]);
        worst = std::max(worst, e);
        total += e;
    }
    // On a 0..255 scale: under one level at worst, a fraction of a level on
    // average.
    EXPECT_LT(worst, 1.0);
    EXPECT_LT(total / image.size(), 0.3);
}

INSTANTIATE_TEST_SUITE_P(DefaultScales, RecursiveGaussianMatch,
                         testing::Values(BlurCase{5, 160, 120}, BlurCase{20, 160, 120},
                                         BlurCase{240, 400, 48},
                                         // The picture is smaller than the surround.
                                         BlurCase{240, 150, 110}, BlurCase{240, 37, 5}));

TEST(RecursiveGaussian, KeepsFlatPicturesFlatWhateverTheSize)
{
    const struct {
        double sigma;
        int width, height;
    } cases[] = {{5, 1, 1}, {240, 1, 1}, {240, 2, 3}, {20, 300, 2}, {3000, 40, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sigma " << c.sigma << ", " << c.width << "x" << c.height);
        std::vector<float> flat(static_cast<std::size_t>(c.width) * c.height, 87.5f);
        RecursiveGaussian(c.sigma).Blur(flat.data(), c.width, c.height, c.width);
        for (float v : flat)
            ASSERT_NEAR(v, 87.5f, 0.01f);
    }
}

TEST(RecursiveGaussian, WorksOnPlanesWithPaddedRows)
{
    const int w = 50, h = 40, stride = 64;
    std::vector<float> packed = TestPattern(w, h);
    std::vector<float> padded(static_cast<std::size_t>(stride) * h, -1000.0f);
    for (int y = 0; y < h; ++y)
        std::copy_n(&packed[y * w], w, &padded[y * stride]);
    RecursiveGaussian blur(8);
    blur.Blur(packed.data(), w, h, w);
    blur.Blur(padded.data(), w, h, stride);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            ASSERT_FLOAT_EQ(padded[y * stride + x], packed[y * w + x]);
        // The padding is not touched.
        ASSERT_EQ(padded[y * stride + w], -1000.0f);
    }
}

// The blur's halves taken apart, and the blur on one thread, give Blur's
// result to the bit: the engine takes them in its place. Planes wider and
// taller than the chunks the blur is shared out in, and a sigma that leaves
// the plane alone.
TEST(RecursiveGaussian, SplitAndSingleThreadBlursAreBlurToTheBit)
{
    const int w = 300, h = 75;
    for (double sigma : {0.3, 2.5, 240.0}) {
        SCOPED_TRACE(testing::Message() << "sigma " << sigma);
        const RecursiveGaussian blur(sigma);
        std::vector<float> expected = TestPattern(w, h), halves = expected, here = expected;
        blur.Blur(expected.data(), w, h, w);
        blur.FilterRows(halves.data(), w, w, 0, 40);
        blur.FilterRows(halves.data(), w, w, 40, h);
        blur.BlurColumns(halves.data(), w, h, w);
        blur.BlurHere(here.data(), w, h, w);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(halves[i], expected[i]) << "split, at " << i;
            ASSERT_EQ(here[i], expected[i]) << "on one thread, at " << i;
        }
    }
}

}  // namespace

namespace {

// The 16-bit path reads one channel of interleaved bytes and codes its
// result; it must agree with the float path to within the rounding of the
// codes, leave the padding of its rows alone, and copy when it does not blur.
TEST(RecursiveGaussian, BlurIntoCodesAgreesWithTheFloatBlur)
{
    const int w = 90, h = 70, dstStride = 96;
    const float add = 12.0f, scale = 65535.0f / 267.0f;
    const std::vector<float> pattern = TestPattern(w, h);
    std::vector<std::uint8_t> rgb(3 * pattern.size(), 0);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        rgb[3 * i + 2] = static_cast<std::uint8_t>(std::clamp(pattern[i], 0.0f, 255.0f));
    for (double sigma : {0.3, 5.0, 240.0}) {
        SCOPED_TRACE(testing::Message() << "sigma " << sigma);
        std::vector<float> expected(pattern.size());
        for (std::size_t i = 0; i < pattern.size(); ++i)
            expected[i] = rgb[3 * i + 2] + add;
        RecursiveGaussian blur(sigma);
        blur.Blur(expected.data(), w, h, w);
        std::vector<std::uint16_t> codes(static_cast<std::size_t>(dstStride) * h, 7);
        blur.BlurInto(rgb.data() + 2, 3, 3 * w, add, w, h, codes.data(), dstStride, scale);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x)
                ASSERT_NEAR(codes[y * dstStride + x] / scale, expected[y * w + x], 0.01) << x << "," << y;
            for (int x = w; x < dstStride; ++x)
                ASSERT_EQ(codes[y * dstStride + x], 7);
        }
    }
}

}  // namespace
