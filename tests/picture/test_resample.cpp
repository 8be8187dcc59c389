#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "picture/JpegFrame.h"
#include "picture/Resample.h"

using namespace tessarine::picture;

namespace {

constexpr PackedColor White = PackColor(255, 255, 255);
constexpr PackedColor Black = PackColor(0, 0, 0);
constexpr PackedColor Back = PackColor(10, 200, 30);

struct Picture {
    int width;
    int height;
    std::vector<PackedColor> pixels;

    Picture(int w, int h, PackedColor fill = Black)
        : width(w), height(h), pixels(static_cast<std::size_t>(w * h), fill) {}
    PackedColor& at(int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; }
    [[nodiscard]] PixelView view() const { return {pixels.data(), width, height, width}; }
};

Picture noise(int width, int height, unsigned seed) {
    Picture picture(width, height);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> channel(0, 255);
    for (PackedColor& pixel : picture.pixels) {
        pixel = PackColor(channel(random), channel(random), channel(random));
    }
    return picture;
}

// The sRGB curve in double precision, written out again so that the resampler is checked
// against arithmetic of its own.
double toLinear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
int toSrgb(double linear) {
    const double c =
        linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(c * 255));
}

// The mean of one result pixel by direct integration over every source pixel it covers.
PackedColor referenceMean(const Picture& source, const SourceArea& area, int results, int x,
                          int y) {
    const double stepX = area.width / results;
    const double stepY = area.height / results;
    const double left = area.left + x * stepX;
    const double top = area.top + y * stepY;
    double sum[3] = {0, 0, 0};
    for (int sy = 0; sy < source.height; ++sy) {
        const double coverY = std::min(top + stepY, sy + 1.0) - std::max(top, double(sy));
        if (coverY <= 0) {
            continue;
        }
        for (int sx = 0; sx < source.width; ++sx) {
            const double coverX = std::min(left + stepX, sx + 1.0) - std::max(left, double(sx));
            if (coverX <= 0) {
                continue;
            }
            const PackedColor pixel =
                source.pixels[static_cast<std::size_t>(sy * source.width + sx)];
            const double share = coverX * coverY / (stepX * stepY);
            sum[0] += share * toLinear(RedOf(pixel));
            sum[1] += share * toLinear(GreenOf(pixel));
            sum[2] += share * toLinear(BlueOf(pixel));
        }
    }
    return PackColor(toSrgb(sum[0]), toSrgb(sum[1]), toSrgb(sum[2]));
}

PixelGrid resampled(const Picture& source, const SourceArea& area, int side) {
    PixelGrid grid{side, side, std::vector<PackedColor>(static_cast<std::size_t>(side * side))};
    ResampleArea(source.view(), area, Back, {0, 0, side, side}, grid);
    return grid;
}

int channelDistance(PackedColor a, PackedColor b) {
    return std::max({std::abs(RedOf(a) - RedOf(b)), std::abs(GreenOf(a) - GreenOf(b)),
                     std::abs(BlueOf(a) - BlueOf(b))});
}

} // namespace

// The encoding searches precomputed channel starts; it must give what the curve itself
// gives, rounded, for floats all over 0..1 and at the edges of every channel.
TEST(Resample, SrgbEncodingEqualsTheCurve) {
    const auto byCurve = [](float linear) {
        const double value = std::clamp(static_cast<double>(linear), 0.0, 1.0);
        const double encoded =
            value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1.0 / 2.4) - 0.055;
        return static_cast<int>(std::lround(encoded * 255));
    };
    const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
    for (std::uint32_t bits = 0; bits <= one; bits += 1009) {
        const float linear = std::bit_cast<float>(bits);
        ASSERT_EQ(SrgbFromLinear(linear), byCurve(linear)) << linear;
    }
    for (int channel = 0; channel <= 255; ++channel) {
        const float linear = LinearFromSrgb(channel);
        for (const float near :
             {std::nextafter(linear, 0.0f), linear, std::nextafter(linear, 2.0f)}) {
            ASSERT_EQ(SrgbFromLinear(near), byCurve(near)) << near;
        }
    }
    EXPECT_EQ(SrgbFromLinear(-0.5f), 0);
    EXPECT_EQ(SrgbFromLinear(1.5f), 255);
}

TEST(Resample, SrgbCurveRoundTripsEveryChannel) {
    for (int channel = 0; channel <= 255; ++channel) {
        EXPECT_EQ(SrgbFromLinear(LinearFromSrgb(channel)), channel);
        EXPECT_NEAR(LinearFromSrgb(channel), toLinear(channel), 1e-6);
    }
}

TEST(Resample, UniformBlocksGiveTheirOwnColourExactly) {
    // 8 x 8 blocks of 4 x 4 pixels, each of its own colour, reduced to one pixel a block.
    Picture source(32, 32);
    auto blockColour = [](int bx, int by) {
        return PackColor(bx * 30 + 7, by * 31 + 3, (bx * by * 13) % 256);
    };
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            source.at(x, y) = blockColour(x / 4, y / 4);
        }
    }
    const PixelGrid grid = resampled(source, {0, 0, 32, 32}, 8);
    for (int by = 0; by < 8; ++by) {
        for (int bx = 0; bx < 8; ++bx) {
            EXPECT_EQ(grid.At(bx, by), blockColour(bx, by)) << bx << "," << by;
        }
    }
}

struct AreaCase {
    const char* name;
    int width;
    int height;
    SourceArea area;
    int side;
};

class ResampleMeans : public ::testing::TestWithParam<AreaCase> {};

// Every result pixel is the coverage-weighted linear-light mean of the pixels under it; the
// float arithmetic may round the last step the other way, never by more than one level.
TEST_P(ResampleMeans, MatchDirectIntegration) {
    const AreaCase& c = GetParam();
    const Picture source = noise(c.width, c.height, 5);
    const PixelGrid grid = resampled(source, c.area, c.side);
    int exact = 0;
    for (int y = 0; y < c.side; ++y) {
        for (int x = 0; x < c.side; ++x) {
            const PackedColor expected = referenceMean(source, c.area, c.side, x, y);
            ASSERT_LE(channelDistance(grid.At(x, y), expected), 1) << x << "," << y;
            exact += grid.At(x, y) == expected ? 1 : 0;
        }
    }
    EXPECT_GE(exact, c.side * c.side * 95 / 100);
}

INSTANTIATE_TEST_SUITE_P(
    Areas, ResampleMeans,
    ::testing::Values(AreaCase{"WholeBlocks", 64, 64, {0, 0, 64, 64}, 32},
                      AreaCase{"FractionalSteps", 100, 75, {0, 0, 100, 75}, 32},
                      AreaCase{"FractionalCrop", 90, 70, {10.5, 3.25, 40.3, 40.3}, 32},
                      AreaCase{"CentredCropOfAnOddDifference", 61, 40, {10.5, 0, 40, 40}, 16}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Resample, FineCheckerboardAveragesInLinearLight) {
    Picture source(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            source.at(x, y) = (x + y) % 2 == 0 ? White : Black;
        }
    }
    const PixelGrid grid = FitToSquare(source.view(), FitMode::Fill, Back);
    for (PackedColor pixel : grid.pixels) {
        // Half the light of white is sRGB 188, not the 128 of averaging the codes.
        ASSERT_EQ(pixel, PackColor(188, 188, 188));
    }
}

TEST(Resample, SmallIconIsEnlargedByWholeStepsInEveryMode) {
    const Picture icon = noise(16, 16, 9);
    for (FitMode mode : {FitMode::Fill, FitMode::Fit, FitMode::Stretch}) {
        const PixelGrid grid = FitToSquare(icon.view(), mode, Back);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                ASSERT_EQ(grid.At(x, y),
                          icon.pixels[static_cast<std::size_t>((y / 2) * 16 + x / 2)])
                    << static_cast<int>(mode) << " " << x << "," << y;
            }
        }
    }
}

TEST(Resample, PictureThatFitsNoWholeStepIsCentredOverTheBackColour) {
    // 10 x 6: Fill takes the centred 6 x 6 (columns 2..7) at 5 x 5 pixels each: 30 x 30.
    const Picture small = noise(10, 6, 3);
    const PixelGrid grid = FitToSquare(small.view(), FitMode::Fill, Back);
    EXPECT_EQ(grid.At(0, 0), Back);
    EXPECT_EQ(grid.At(31, 31), Back);
    EXPECT_EQ(grid.At(1, 1), small.pixels[2]);
    EXPECT_EQ(grid.At(30, 30), small.pixels[5 * 10 + 7]);
    // Fit: 10 x 6 times 3 is 30 x 18, centred at (1, 7).
    const FitPlan fit = PlanFit(10, 6, FitMode::Fit, CentredSquare(10, 6));
    EXPECT_EQ(fit.target.left, 1);
    EXPECT_EQ(fit.target.top, 7);
    EXPECT_EQ(fit.target.width, 30);
    EXPECT_EQ(fit.target.height, 18);
}

TEST(Resample, ModesOnAPhotoShapedPicture) {
    // 720 x 477 with a green band over the 121 columns that the centred square leaves out
    // on the left, red elsewhere.
    Picture photo(720, 477, PackColor(220, 20, 20));
    for (int y = 0; y < 477; ++y) {
        for (int x = 0; x < 121; ++x) {
            photo.at(x, y) = PackColor(20, 220, 20);
        }
    }
    const PixelGrid fill = FitToSquare(photo.view(), FitMode::Fill, Back);
    for (PackedColor pixel : fill.pixels) {
        ASSERT_EQ(pixel, PackColor(220, 20, 20));
    }

    // Fit: 32 x 21 (477 * 32 / 720 = 21.2), centred five rows down.
    const FitPlan plan = PlanFit(720, 477, FitMode::Fit, CentredSquare(720, 477));
    EXPECT_EQ(plan.target.left, 0);
    EXPECT_EQ(plan.target.top, 5);
    EXPECT_EQ(plan.target.width, 32);
    EXPECT_EQ(plan.target.height, 21);
    const PixelGrid fit = FitToSquare(photo.view(), FitMode::Fit, Back);
    for (int x = 0; x < 32; ++x) {
        EXPECT_EQ(fit.At(x, 0), Back);
        EXPECT_EQ(fit.At(x, 4), Back);
        EXPECT_EQ(fit.At(x, 26), Back);
        EXPECT_EQ(fit.At(x, 31), Back);
    }
    // 121 / 720 of 32 columns is 5.38: five green columns, the sixth mixed, then red.
    EXPECT_EQ(fit.At(0, 10), PackColor(20, 220, 20));
    EXPECT_EQ(fit.At(4, 25), PackColor(20, 220, 20));
    EXPECT_NE(fit.At(5, 10), PackColor(20, 220, 20));
    EXPECT_NE(fit.At(5, 10), PackColor(220, 20, 20));
    EXPECT_EQ(fit.At(6, 10), PackColor(220, 20, 20));

    // Stretch: all 32 rows used, the same columns.
    const PixelGrid stretch = FitToSquare(photo.view(), FitMode::Stretch, Back);
    for (int y = 0; y < 32; ++y) {
        EXPECT_EQ(stretch.At(0, y), PackColor(20, 220, 20));
        EXPECT_EQ(stretch.At(6, y), PackColor(220, 20, 20));
        EXPECT_EQ(stretch.At(31, y), PackColor(220, 20, 20));
    }
}

struct BoxFitCase {
    const char* name;
    int width;
    int height;
    FitMode mode;
    BoxSize box;
    SourceArea area;   // what is taken
    TargetRect target; // where it lands
};

class BoxFit : public ::testing::TestWithParam<BoxFitCase> {};

TEST_P(BoxFit, PlansTheCentredAreaOfTheBoxShape) {
    const BoxFitCase& c = GetParam();
    const FitPlan plan =
        PlanFitToBox(c.width, c.height, c.mode, CentredArea(c.width, c.height, c.box), c.box);
    EXPECT_DOUBLE_EQ(plan.area.left, c.area.left);
    EXPECT_DOUBLE_EQ(plan.area.top, c.area.top);
    EXPECT_DOUBLE_EQ(plan.area.width, c.area.width);
    EXPECT_DOUBLE_EQ(plan.area.height, c.area.height);
    EXPECT_EQ(plan.target.left, c.target.left);
    EXPECT_EQ(plan.target.top, c.target.top);
    EXPECT_EQ(plan.target.width, c.target.width);
    EXPECT_EQ(plan.target.height, c.target.height);
}

INSTANTIATE_TEST_SUITE_P(
    Resample, BoxFit,
    ::testing::Values(
        // Exactly the box's shape: all of it.
        BoxFitCase{
            "FillSameShape", 300, 200, FitMode::Fill, {96, 64}, {0, 0, 300, 200}, {0, 0, 96, 64}},
        // Wider than 3:2: the centred 240 x 160 of 400 x 160.
        BoxFitCase{
            "FillWider", 400, 160, FitMode::Fill, {96, 64}, {80, 0, 240, 160}, {0, 0, 96, 64}},
        // Taller than 3:2: the centred 300 x 200 of 300 x 500.
        BoxFitCase{
            "FillTaller", 300, 500, FitMode::Fill, {96, 64}, {0, 150, 300, 200}, {0, 0, 96, 64}},
        // A square in a 3:2 box: the tighter side is the height, 64 of 96 across.
        BoxFitCase{
            "FitSquare", 500, 500, FitMode::Fit, {96, 64}, {0, 0, 500, 500}, {16, 0, 64, 64}},
        BoxFitCase{"StretchSquare",
                   500,
                   500,
                   FitMode::Stretch,
                   {96, 64},
                   {0, 0, 500, 500},
                   {0, 0, 96, 64}},
        // Smaller than the box: whole steps that fit both sides, 3 for 30 x 20 in 96 x 64.
        BoxFitCase{"FillSmall", 30, 20, FitMode::Fill, {96, 64}, {0, 0, 30, 20}, {3, 2, 90, 60}},
        // 20 x 20 in 96 x 64: 3 across and 3 down, 60 x 60.
        BoxFitCase{"FitSmall", 20, 20, FitMode::Fit, {96, 64}, {0, 0, 20, 20}, {18, 2, 60, 60}},
        // Stretch steps each side on its own: 4 across, 3 down.
        BoxFitCase{
            "StretchSmall", 20, 20, FitMode::Stretch, {96, 64}, {0, 0, 20, 20}, {8, 2, 80, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Resample, BoxFitOfASquareBoxIsTheSquareFit) {
    const Picture photo = noise(90, 50, 4);
    for (FitMode mode : {FitMode::Fill, FitMode::Fit, FitMode::Stretch}) {
        EXPECT_EQ(
            FitToBox(photo.view(), mode, Back, CentredArea(90, 50, {32, 32}), {32, 32}).pixels,
            FitToSquare(photo.view(), mode, Back).pixels);
    }
}

TEST(Resample, BoxFitFillsEveryPixelOfAWideBox) {
    // Two halves, green and red: a 64 x 32 box takes a 2:1 picture whole, one colour per
    // half.
    Picture halves(200, 100, PackColor(220, 20, 20));
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            halves.at(x, y) = PackColor(20, 220, 20);
        }
    }
    const PixelGrid grid =
        FitToBox(halves.view(), FitMode::Fill, Back, CentredArea(200, 100, {64, 32}), {64, 32});
    ASSERT_EQ(grid.width, 64);
    ASSERT_EQ(grid.height, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(grid.At(x, y), x < 32 ? PackColor(20, 220, 20) : PackColor(220, 20, 20))
                << x << "," << y;
        }
    }
}

TEST(Resample, TransparencyLiesOverTheBackColour) {
    Picture clear(64, 64, PackColor(255, 0, 0, 0));
    for (PackedColor pixel : FitToSquare(clear.view(), FitMode::Fill, Back).pixels) {
        ASSERT_EQ(pixel, Back);
    }
    // Half-transparent white over the back colour, blended on the 8-bit codes.
    Picture half(32, 32, PackColor(255, 255, 255, 128));
    const PackedColor blended =
        PackColor((255 * 128 + 10 * 127 + 127) / 255, (255 * 128 + 200 * 127 + 127) / 255,
                  (255 * 128 + 30 * 127 + 127) / 255);
    for (PackedColor pixel : FitToSquare(half.view(), FitMode::Fill, Back).pixels) {
        ASSERT_EQ(pixel, blended);
    }
}

TEST(Resample, KeepingAlphaAveragesPremultipliedAndCommutesWithTheBackColour) {
    // Opaque white beside fully transparent: the mean is white at half alpha; over black
    // in linear light that is half the light of white.
    Picture source(2, 1);
    source.at(0, 0) = White;
    source.at(1, 0) = PackColor(0, 0, 0, 0);
    PixelGrid grid{1, 1, {0}};
    ResampleAreaKeepingAlpha(source.view(), {0, 0, 2, 1}, {0, 0, 1, 1}, grid);
    EXPECT_EQ(grid.At(0, 0), PackColor(255, 255, 255, 128));
}

TEST(JpegFrame, ProgressiveFrameNeedsTheWholeCoefficientBuffer) {
    // SOI, SOF2 of 8192 x 8192 with Y at 2 x 2 and Cb, Cr at 1 x 1, then SOS.
    const std::vector<std::uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x11, 0x08, 0x20,
                                             0x00, 0x20, 0x00, 0x03, 0x01, 0x22, 0x00, 0x02,
                                             0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xDA, 0x00,
                                             0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
    const auto frame = ReadJpegFrame(bytes);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->width, 8192);
    EXPECT_EQ(frame->height, 8192);
    EXPECT_TRUE(frame->wholePictureBuffer);
    // 1024 x 1024 luma blocks and 512 x 512 of each chroma, 128 bytes a block.
    EXPECT_EQ(frame->coefficientBytes, (1024LL * 1024 + 2 * 512LL * 512) * 128);
}

TEST(JpegFrame, SequentialFramesNeedOnlyBandsUnlessTheFirstScanLeavesComponentsOut) {
    std::vector<std::uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00,
                                       0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0x00, 0x02,
                                       0x00, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01,
                                       0x03, 0x11, 0x01, 0xFF, 0xDA, 0x00, 0x0C, 0x03};
    auto frame = ReadJpegFrame(bytes);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->width, 512);
    EXPECT_EQ(frame->height, 256);
    EXPECT_FALSE(frame->wholePictureBuffer);

    bytes.back() = 0x01; // the first scan holds one component of three
    frame = ReadJpegFrame(bytes);
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(frame->wholePictureBuffer);

    bytes.resize(27); // ends before the first scan
    frame = ReadJpegFrame(bytes);
    ASSERT_TRUE(frame.has_value());
    EXPECT_TRUE(frame->wholePictureBuffer);

    EXPECT_FALSE(ReadJpegFrame(std::vector<std::uint8_t>{'G', 'I', 'F', '8'}).has_value());
    EXPECT_FALSE(ReadJpegFrame(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF}).has_value());
}
