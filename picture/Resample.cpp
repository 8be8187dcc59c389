#include "picture/Resample.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/SrgbCurve.h"

namespace tessarine::picture {

namespace {

constexpr int ChannelMax = 255;
constexpr int Opaque = 255;
// Overlaps smaller than this are rounding noise from the edge arithmetic, not coverage.
constexpr double NegligibleOverlap = 1e-9;

const std::array<float, 256>& linearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (int channel = 0; channel <= ChannelMax; ++channel) {
            values[static_cast<std::size_t>(channel)] = static_cast<float>(
                platform::LinearFromEncoded(channel / static_cast<double>(ChannelMax)));
        }
        return values;
    }();
    return table;
}

// The result pixels of one axis and, for each, the source pixels under it with the share
// of the result pixel that each covers; the shares of one result pixel add up to 1.
struct AxisTaps {
    std::vector<int> first; // per result pixel: where its taps start in index/weight
    std::vector<int> count;
    std::vector<int> index;
    std::vector<float> weight;
};

AxisTaps axisTaps(double start, double length, int results, int sourceSize) {
    AxisTaps taps;
    taps.first.reserve(static_cast<std::size_t>(results));
    taps.count.reserve(static_cast<std::size_t>(results));
    const double step = length / results;
    for (int result = 0; result < results; ++result) {
        const double low = start + result * step;
        const double high = start + (result + 1) * step;
        const int firstSource = std::max(0, static_cast<int>(std::floor(low)));
        const int lastSource = std::min(sourceSize - 1, static_cast<int>(std::ceil(high)) - 1);
        taps.first.push_back(static_cast<int>(taps.index.size()));
        int used = 0;
        for (int source = firstSource; source <= lastSource; ++source) {
            const double overlap = std::min(high, source + 1.0) - std::max(low, double(source));
            if (overlap > NegligibleOverlap) {
                taps.index.push_back(source);
                taps.weight.push_back(static_cast<float>(overlap / step));
                ++used;
            }
        }
        taps.count.push_back(used);
    }
    return taps;
}

struct LinearColor {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0; // used only where transparency is kept
};

// A source pixel in linear light after it has been put over the back colour. The
// blend of a partly transparent pixel is done on the 8-bit channels with rounding, the
// way a painter draws it over the box's back colour, so a picture that needs no
// resampling comes out exactly as the source box would show it.
class LinearReader {
public:
    static constexpr bool KeepsAlpha = false;

    explicit LinearReader(PackedColor backColor)
        : table_(linearTable()), backRed_(RedOf(backColor)), backGreen_(GreenOf(backColor)),
          backBlue_(BlueOf(backColor)) {}

    [[nodiscard]] LinearColor operator()(PackedColor pixel) const {
        const int alpha = AlphaOf(pixel);
        if (alpha == Opaque) {
            return {at(RedOf(pixel)), at(GreenOf(pixel)), at(BlueOf(pixel))};
        }
        return {at(blend(RedOf(pixel), backRed_, alpha)),
                at(blend(GreenOf(pixel), backGreen_, alpha)),
                at(blend(BlueOf(pixel), backBlue_, alpha))};
    }

private:
    [[nodiscard]] float at(int channel) const { return table_[static_cast<std::size_t>(channel)]; }
    static int blend(int over, int under, int alpha) {
        return (over * alpha + under * (ChannelMax - alpha) + ChannelMax / 2) / ChannelMax;
    }

    const std::array<float, 256>& table_;
    int backRed_;
    int backGreen_;
    int backBlue_;
};

} // namespace

float LinearFromSrgb(int channel) {
    return linearTable()[static_cast<std::size_t>(std::clamp(channel, 0, ChannelMax))];
}

namespace {

// The sRGB curve from linear light to an 8-bit channel, rounded, taken the long way.
int encodeByCurve(float linear) {
    const double value = std::clamp(static_cast<double>(linear), 0.0, 1.0);
    return static_cast<int>(std::lround(platform::EncodedFromLinear(value) * ChannelMax));
}

// The curve only rises, so each channel value k from 1 to 255 begins at one smallest
// float that the curve takes to k. Those 255 floats, found once by halving over the
// floats from 0 to 1 (they are ordered as their bit patterns are), give every channel
// with a search among them in place of a power: the same channel as the curve, to the
// last bit, for every float.
const std::array<float, ChannelMax>& channelStarts() {
    static const std::array<float, ChannelMax> starts = [] {
        std::array<float, ChannelMax> values{};
        const auto bitsOf = [](float value) { return std::bit_cast<std::uint32_t>(value); };
        for (int channel = 1; channel <= ChannelMax; ++channel) {
            std::uint32_t low = bitsOf(0.0f);
            std::uint32_t high = bitsOf(1.0f);
            while (low < high) {
                const std::uint32_t middle = low + (high - low) / 2;
                if (encodeByCurve(std::bit_cast<float>(middle)) >= channel) {
                    high = middle;
                } else {
                    low = middle + 1;
                }
            }
            values[static_cast<std::size_t>(channel - 1)] = std::bit_cast<float>(low);
        }
        return values;
    }();
    return starts;
}

} // namespace

// Where a search among the channel starts begins: the channel at the start of each of
// these equal slices of 0..1. Even in the steepest part of the curve, near black, a slice
// holds at most two channel starts, so the search moves on a step or two at most.
constexpr int SliceCount = 4096;

const std::array<std::uint8_t, SliceCount + 1>& sliceChannels() {
    static const std::array<std::uint8_t, SliceCount + 1> channels = [] {
        const auto& starts = channelStarts();
        std::array<std::uint8_t, SliceCount + 1> values{};
        for (int slice = 0; slice <= SliceCount; ++slice) {
            const float at = static_cast<float>(slice) / SliceCount;
            values[static_cast<std::size_t>(slice)] = static_cast<std::uint8_t>(
                std::upper_bound(starts.begin(), starts.end(), at) - starts.begin());
        }
        return values;
    }();
    return channels;
}

int SrgbFromLinear(float linear) {
    if (!(linear > 0.0f)) {
        return 0; // at or below black, and a value that is not a number
    }
    if (linear >= 1.0f) {
        return ChannelMax;
    }
    const auto& starts = channelStarts();
    // The slice's own start lies at or below linear, so its channel is never too high.
    int channel = sliceChannels()[static_cast<std::size_t>(linear * SliceCount)];
    while (channel < ChannelMax && linear >= starts[static_cast<std::size_t>(channel)]) {
        ++channel;
    }
    return channel;
}

namespace {

// A source pixel with its alpha kept: linear light weighted by alpha, and the alpha.
class PremultipliedReader {
public:
    static constexpr bool KeepsAlpha = true;

    PremultipliedReader() : table_(linearTable()) {}

    [[nodiscard]] LinearColor operator()(PackedColor pixel) const {
        const float alpha = static_cast<float>(AlphaOf(pixel)) / ChannelMax;
        return {alpha * at(RedOf(pixel)), alpha * at(GreenOf(pixel)), alpha * at(BlueOf(pixel)),
                alpha};
    }

private:
    [[nodiscard]] float at(int channel) const { return table_[static_cast<std::size_t>(channel)]; }
    const std::array<float, 256>& table_;
};

PackedColor opaqueResult(const LinearColor& sum) {
    return PackColor(SrgbFromLinear(sum.red), SrgbFromLinear(sum.green), SrgbFromLinear(sum.blue));
}

PackedColor transparentResult(const LinearColor& sum) {
    const int alpha = static_cast<int>(std::lround(std::clamp(sum.alpha, 0.0f, 1.0f) * ChannelMax));
    if (alpha == 0 || sum.alpha <= 0) {
        return 0;
    }
    return PackColor(SrgbFromLinear(sum.red / sum.alpha), SrgbFromLinear(sum.green / sum.alpha),
                     SrgbFromLinear(sum.blue / sum.alpha), alpha);
}

template <bool KeepsAlpha> void add(LinearColor& sum, const LinearColor& pixel) {
    sum.red += pixel.red;
    sum.green += pixel.green;
    sum.blue += pixel.blue;
    if constexpr (KeepsAlpha) {
        sum.alpha += pixel.alpha;
    }
}

template <bool KeepsAlpha>
void addWeighted(LinearColor& sum, const LinearColor& pixel, float weight) {
    sum.red += weight * pixel.red;
    sum.green += weight * pixel.green;
    sum.blue += weight * pixel.blue;
    if constexpr (KeepsAlpha) {
        sum.alpha += weight * pixel.alpha;
    }
}

template <typename Reader, typename Encoder>
void resample(const PixelView& source, const SourceArea& area, const TargetRect& target,
              PixelGrid& result, const Reader& linear, const Encoder& encode) {
    if (target.width <= 0 || target.height <= 0 || source.width <= 0 || source.height <= 0) {
        return;
    }
    const AxisTaps columns = axisTaps(area.left, area.width, target.width, source.width);
    const AxisTaps rows = axisTaps(area.top, area.height, target.height, source.height);
    const auto width = static_cast<std::size_t>(target.width);

    // Each source row under a result row is first reduced across to the result's width,
    // then added into the result row with the row's share. A row on the border of two
    // result rows is reduced twice, which costs less than keeping it.
    std::vector<LinearColor> across(width);
    std::vector<LinearColor> sum(width);
    for (int resultRow = 0; resultRow < target.height; ++resultRow) {
        std::fill(sum.begin(), sum.end(), LinearColor{});
        const int rowFirst = rows.first[static_cast<std::size_t>(resultRow)];
        const int rowEnd = rowFirst + rows.count[static_cast<std::size_t>(resultRow)];
        for (int rowTap = rowFirst; rowTap < rowEnd; ++rowTap) {
            const PackedColor* line = source.Row(rows.index[static_cast<std::size_t>(rowTap)]);
            for (std::size_t column = 0; column < width; ++column) {
                const auto tapFirst = static_cast<std::size_t>(columns.first[column]);
                const auto count = static_cast<std::size_t>(columns.count[column]);
                // The taps are neighbouring pixels; all but the first and the last lie
                // wholly under the result pixel and share one weight, so they are added
                // first and weighted once.
                LinearColor reduced;
                if (count == 0) {
                    across[column] = reduced;
                    continue;
                }
                const PackedColor* pixels = line + columns.index[tapFirst];
                addWeighted<Reader::KeepsAlpha>(reduced, linear(pixels[0]),
                                                columns.weight[tapFirst]);
                if (count >= 2) {
                    LinearColor inner;
                    for (std::size_t tap = 1; tap + 1 < count; ++tap) {
                        add<Reader::KeepsAlpha>(inner, linear(pixels[tap]));
                    }
                    if (count >= 3) {
                        addWeighted<Reader::KeepsAlpha>(reduced, inner,
                                                        columns.weight[tapFirst + 1]);
                    }
                    addWeighted<Reader::KeepsAlpha>(reduced, linear(pixels[count - 1]),
                                                    columns.weight[tapFirst + count - 1]);
                }
                across[column] = reduced;
            }
            const float share = rows.weight[static_cast<std::size_t>(rowTap)];
            for (std::size_t column = 0; column < width; ++column) {
                addWeighted<Reader::KeepsAlpha>(sum[column], across[column], share);
            }
        }
        PackedColor* out = result.pixels.data() +
                           static_cast<std::size_t>(target.top + resultRow) *
                               static_cast<std::size_t>(result.width) +
                           static_cast<std::size_t>(target.left);
        for (std::size_t column = 0; column < width; ++column) {
            out[column] = encode(sum[column]);
        }
    }
}

} // namespace

void ResampleArea(const PixelView& source, const SourceArea& area, PackedColor backColor,
                  const TargetRect& target, PixelGrid& result) {
    resample(source, area, target, result, LinearReader(backColor), opaqueResult);
}

void ResampleAreaKeepingAlpha(const PixelView& source, const SourceArea& area,
                              const TargetRect& target, PixelGrid& result) {
    resample(source, area, target, result, PremultipliedReader(), transparentResult);
}

SourceArea CentredSquare(int width, int height) {
    const int side = std::min(width, height);
    return {(width - side) / 2.0, (height - side) / 2.0, double(side), double(side)};
}

SourceArea CentredArea(int width, int height, BoxSize box) {
    if (width <= 0 || height <= 0 || box.width <= 0 || box.height <= 0) {
        return {0, 0, double(width), double(height)};
    }
    if (box.width == box.height) {
        return CentredSquare(width, height);
    }
    // Compared in whole numbers so that a picture of exactly the box's shape is taken whole.
    const long long wide = static_cast<long long>(width) * box.height;
    const long long tall = static_cast<long long>(height) * box.width;
    double areaWidth = width;
    double areaHeight = height;
    if (wide > tall) {
        areaWidth = double(height) * box.width / box.height;
    } else if (tall > wide) {
        areaHeight = double(width) * box.height / box.width;
    }
    return {(width - areaWidth) / 2.0, (height - areaHeight) / 2.0, areaWidth, areaHeight};
}

FitPlan PlanFit(int width, int height, FitMode mode, const SourceArea& square, int side) {
    return PlanFitToBox(width, height, mode, square, BoxSize{side, side});
}

FitPlan PlanFitToBox(int width, int height, FitMode mode, const SourceArea& square, BoxSize box) {
    FitPlan plan;
    plan.area = {0, 0, double(width), double(height)};
    if (width <= 0 || height <= 0) {
        return plan;
    }
    auto centred = [box](int targetWidth, int targetHeight) {
        return TargetRect{(box.width - targetWidth) / 2, (box.height - targetHeight) / 2,
                          targetWidth, targetHeight};
    };
    switch (mode) {
    case FitMode::Fill: {
        // The area, kept inside the picture.
        SourceArea area = square;
        area.width = std::clamp(area.width, 1.0, double(width));
        area.height = std::clamp(area.height, 1.0, double(height));
        area.left = std::clamp(area.left, 0.0, width - area.width);
        area.top = std::clamp(area.top, 0.0, height - area.height);
        if (area.width >= box.width && area.height >= box.height) {
            plan.area = area;
            plan.target = {0, 0, box.width, box.height};
            break;
        }
        // Too small to reduce: whole source pixels, each enlarged to a square of k x k.
        const int wholeWidth = std::clamp(int(std::lround(area.width)), 1, width);
        const int wholeHeight = std::clamp(int(std::lround(area.height)), 1, height);
        const int left = std::clamp(int(std::lround(area.left)), 0, width - wholeWidth);
        const int top = std::clamp(int(std::lround(area.top)), 0, height - wholeHeight);
        const int step = std::max(1, std::min(box.width / wholeWidth, box.height / wholeHeight));
        plan.area = {double(left), double(top), double(wholeWidth), double(wholeHeight)};
        plan.target = centred(std::min(box.width, wholeWidth * step),
                              std::min(box.height, wholeHeight * step));
        if (wholeWidth * step > box.width || wholeHeight * step > box.height) {
            // Only a selection wider than the box but lower than it gets here: map it
            // like a reduction instead.
            plan.target = {0, 0, box.width, box.height};
        }
        break;
    }
    case FitMode::Fit: {
        if (width >= box.width || height >= box.height) {
            const double scale = std::min(double(box.width) / width, double(box.height) / height);
            plan.target = centred(std::clamp(int(std::lround(width * scale)), 1, box.width),
                                  std::clamp(int(std::lround(height * scale)), 1, box.height));
        } else {
            const int step = std::min(box.width / width, box.height / height);
            plan.target = centred(width * step, height * step);
        }
        break;
    }
    case FitMode::Stretch: {
        const int targetWidth = width >= box.width ? box.width : width * (box.width / width);
        const int targetHeight = height >= box.height ? box.height : height * (box.height / height);
        plan.target = centred(targetWidth, targetHeight);
        break;
    }
    }
    return plan;
}

PixelGrid FitToSquare(const PixelView& source, FitMode mode, PackedColor backColor,
                      const SourceArea& square, int side) {
    PixelGrid result;
    result.width = side;
    result.height = side;
    result.pixels.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side),
                         backColor | PackColor(0, 0, 0));
    const FitPlan plan = PlanFit(source.width, source.height, mode, square, side);
    ResampleArea(source, plan.area, backColor, plan.target, result);
    return result;
}

PixelGrid FitToBox(const PixelView& source, FitMode mode, PackedColor backColor,
                   const SourceArea& area, BoxSize box) {
    PixelGrid result;
    result.width = box.width;
    result.height = box.height;
    result.pixels.assign(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height),
                         backColor | PackColor(0, 0, 0));
    const FitPlan plan = PlanFitToBox(source.width, source.height, mode, area, box);
    ResampleArea(source, plan.area, backColor, plan.target, result);
    return result;
}

PixelGrid FitToSquare(const PixelView& source, FitMode mode, PackedColor backColor, int side) {
    return FitToSquare(source, mode, backColor, CentredSquare(source.width, source.height), side);
}

} // namespace tessarine::picture
