#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "palette/ColorDifference.h"
#include "palette/ColorDifferenceReference.h"
#include "palette/Mappings.h"
#include "palette/PaletteTable.h"
#include "palette/Score.h"

// The scores and the CIEDE2000 mappings of a set of pictures against what the C library's
// CIEDE2000 (Ciede2000Reference) gives: every figure within a part in 10^12, every ranking and
// every choice of colour the same, except where two figures lie so close that the tolerance
// could turn them round; those are listed here.

namespace {

using namespace tessarine;
using namespace tessarine::palette;

constexpr int Side = PictureSide;
constexpr std::size_t PixelCount = Side * Side;
// A figure may move by this much of itself (of 1, below 1).
constexpr double Tolerance = 1e-12;

bool withinTolerance(double value, double expected) {
    return std::abs(value - expected) <= Tolerance * std::max(1.0, std::abs(expected));
}

// Two different values that the tolerance on each could bring level or turn round.
bool nearTie(double first, double second) {
    return first != second &&
           std::abs(first - second) <= 2 * Tolerance * std::max({1.0, first, second});
}

RGBValue rgb(int red, int green, int blue) {
    const auto clamped = [](int value) { return std::clamp(value, 0, 255); };
    return clamped(red) | (clamped(green) << 8) | (clamped(blue) << 16);
}

struct TestPicture {
    std::string name;
    SourcePixels pixels{};
};

// Smooth areas and edges, flat colours, noise, the blues and violets where CIEDE2000's
// rotation term is largest, greys, and the palette colours themselves with their neighbours.
std::vector<TestPicture> testPictures(const PaletteTable& table) {
    std::vector<TestPicture> pictures(8);
    std::mt19937 random(27);
    std::uniform_int_distribution<int> noise(-12, 12);
    std::uniform_int_distribution<int> channel(0, 255);
    std::uniform_int_distribution<int> nudge(-1, 1);
    pictures[0].name = "photograph";
    pictures[1].name = "icon";
    pictures[2].name = "every pixel random";
    pictures[3].name = "plasma";
    pictures[4].name = "blues and violets";
    pictures[5].name = "greys and near greys";
    pictures[6].name = "palette colours and their neighbours";
    pictures[7].name = "flat areas with outliers";
    for (std::size_t i = 0; i < PixelCount; ++i) {
        const auto x = static_cast<int>(i % Side);
        const auto y = static_cast<int>(i / Side);
        pictures[0].pixels[i] = rgb(x * 8 + noise(random), (x + y) * 4 + noise(random),
                                    x * y / 4 + (y > 16 ? 90 : 0) + noise(random));
        const int distance = (x - 16) * (x - 16) + (y - 16) * (y - 16);
        pictures[1].pixels[i] = distance < 100   ? rgb(200, 40, 60)
                                : distance < 130 ? rgb(228, 148, 158)
                                : y < 6          ? rgb(30, 90, 200)
                                                 : rgb(255, 255, 255);
        pictures[2].pixels[i] = rgb(channel(random), channel(random), channel(random));
        const auto wave = [x, y](double fx, double fy, double phase) {
            return static_cast<int>(127.5 + 127.5 * std::sin(fx * x + fy * y + phase));
        };
        pictures[3].pixels[i] = rgb(wave(0.21, 0.13, 0.0), wave(-0.11, 0.27, 1.0),
                                    wave(0.17, -0.19, 2.0) + noise(random));
        pictures[4].pixels[i] = rgb(x * 4 + noise(random), y * 2 + noise(random) + 12,
                                    255 - (x + y) * 2 + noise(random));
        const int grey = (x * 32 + y) / 4;
        pictures[5].pixels[i] = rgb(grey + nudge(random), grey + nudge(random), grey);
        const RGBValue colour = table(static_cast<int>(i / ColorsPerPalette % PaletteCount) + 1,
                                      static_cast<int>(i % ColorsPerPalette) + 1);
        pictures[6].pixels[i] = i % 2 == 0 ? colour
                                           : rgb((colour & 0xFF) + nudge(random),
                                                 ((colour >> 8) & 0xFF) + nudge(random),
                                                 (colour >> 16) + nudge(random));
        const bool outlier = i % 144 == 0;
        pictures[7].pixels[i] = outlier  ? rgb(238 - 34 * y / 5, 0, 255)
                                : x < 16 ? rgb(48, 80, 192) + (y > 20 ? 0x101000 : 0)
                                         : rgb(224, 224, 224);
    }
    return pictures;
}

// A palette's figures as the C library's CIEDE2000 gives them, the differences taken pixel by
// pixel; the chroma ratio, which no difference enters, is the score's own.
struct Figures {
    double meanDeltaE = 0;
    double p95DeltaE = 0;
    double score = 0;
};
Figures referenceFigures(const PaletteTable& table, const SourcePixels& picture,
                         const MappingResult& result, int p, double chromaRatio) {
    std::array<double, PixelCount> differences{};
    for (std::size_t i = 0; i < PixelCount; ++i) {
        const int k =
            result.ColorChoice(p, static_cast<int>(i % Side) + 1, static_cast<int>(i / Side) + 1);
        differences[i] = Ciede2000Reference(ToLab(picture[i]), ToLab(table(p, k)));
    }
    Figures figures;
    figures.meanDeltaE = std::accumulate(differences.begin(), differences.end(), 0.0) /
                         static_cast<double>(PixelCount);
    std::nth_element(differences.begin(), differences.begin() + 972, differences.end());
    figures.p95DeltaE = differences[972];
    figures.score = CombinedScore(figures.meanDeltaE, figures.p95DeltaE, chromaRatio);
    return figures;
}

constexpr std::array<Metric, 3> AllMetrics = {Metric::Rgb, Metric::Ciede2000, Metric::Oklab};
constexpr std::array<Method, 6> AllMethods = {Method::Closest,        Method::Speckle,
                                              Method::FloydSteinberg, Method::Atkinson,
                                              Method::Bayer4,         Method::Bayer8};

// Every mapping of every test picture: meanDeltaE, p95DeltaE and the score of each palette
// within the tolerance of the C library's, and the ranking by score (with bestByScore, its
// first two) the same. The best by error and its sentence come from the choices alone, which
// the next test holds to the C library's.
TEST(ScoreTolerance, FiguresWithinAPartInATrillionAndTheSameRanking) {
    PaletteTable table;
    FillStartupPalettes(table);
    // Rankings that two scores within the tolerance of a tie could turn round: none.
    const std::vector<std::string> expectedNearTies = {};
    std::vector<std::string> nearTies;
    for (const TestPicture& picture : testPictures(table)) {
        for (const Metric metric : AllMetrics) {
            for (const Method method : AllMethods) {
                const MappingRequest request{method, metric, 1.0, 1};
                const std::string name = picture.name + ", " + MappingTitle(request);
                SCOPED_TRACE(name);
                const MappingResult result = MapPicture(table, picture.pixels, request);
                const auto scores = ScorePalettes(table, picture.pixels, result);
                std::array<PaletteScore, PaletteCount> expected{};
                for (int p = 1; p <= PaletteCount; ++p) {
                    const PaletteScore& score = scores[static_cast<std::size_t>(p - 1)];
                    const Figures figures =
                        referenceFigures(table, picture.pixels, result, p, score.chromaRatio);
                    EXPECT_TRUE(withinTolerance(score.meanDeltaE, figures.meanDeltaE))
                        << "palette " << p << ": " << score.meanDeltaE << " against "
                        << figures.meanDeltaE;
                    EXPECT_TRUE(withinTolerance(score.p95DeltaE, figures.p95DeltaE))
                        << "palette " << p;
                    EXPECT_TRUE(withinTolerance(score.score, figures.score)) << "palette " << p;
                    expected[static_cast<std::size_t>(p - 1)].score = figures.score;
                }
                const std::array<int, PaletteCount> order = RankByScore(expected);
                bool turnable = false;
                for (std::size_t r = 1; r < order.size(); ++r) {
                    const double above = expected[static_cast<std::size_t>(order[r - 1] - 1)].score;
                    const double below = expected[static_cast<std::size_t>(order[r] - 1)].score;
                    if (nearTie(above, below)) {
                        turnable = true;
                        nearTies.push_back(name + ": palettes " + std::to_string(order[r - 1]) +
                                           " and " + std::to_string(order[r]));
                    }
                }
                if (!turnable) {
                    EXPECT_EQ(RankByScore(scores), order);
                }
            }
        }
    }
    EXPECT_EQ(nearTies, expectedNearTies);
}

// The closest colour by CIEDE2000 of every pixel of every test picture in every palette is
// the one the C library's CIEDE2000 finds nearest (the lowest-numbered of equal ones).
TEST(ScoreTolerance, ClosestByCiede2000ChoosesAsTheCLibrarysDifferenceDoes) {
    PaletteTable table;
    FillStartupPalettes(table);
    // Pixels whose two nearest colours lie within the tolerance of a tie: none.
    const std::vector<std::string> expectedNearTies = {};
    std::vector<std::string> nearTies;
    for (const TestPicture& picture : testPictures(table)) {
        SCOPED_TRACE(picture.name);
        const MappingResult result =
            MapPicture(table, picture.pixels, {Method::Closest, Metric::Ciede2000});
        int different = 0;
        for (int p = 1; p <= PaletteCount; ++p) {
            for (std::size_t i = 0; i < PixelCount; ++i) {
                const Lab pixel = ToLab(picture.pixels[i]);
                int best = 1;
                double least = Ciede2000Reference(pixel, ToLab(table(p, 1)));
                double next = std::numeric_limits<double>::infinity();
                for (int k = 2; k <= ColorsPerPalette; ++k) {
                    const double d = Ciede2000Reference(pixel, ToLab(table(p, k)));
                    if (d < least) {
                        next = least;
                        least = d;
                        best = k;
                    } else {
                        next = std::min(next, d);
                    }
                }
                if (nearTie(least, next)) {
                    nearTies.push_back(picture.name + ": palette " + std::to_string(p) +
                                       ", pixel " + std::to_string(i));
                    continue;
                }
                const int chosen = result.ColorChoice(p, static_cast<int>(i % Side) + 1,
                                                      static_cast<int>(i / Side) + 1);
                different += chosen != best ? 1 : 0;
            }
        }
        EXPECT_EQ(different, 0);
    }
    EXPECT_EQ(nearTies, expectedNearTies);
}

} // namespace
