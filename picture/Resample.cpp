#include "picture/Resample.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "picture/AreaReducer.h"
#include "platform/SrgbCurve.h"

namespace tessarine::picture {

namespace {

constexpr int ChannelMax = 255;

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

void ResampleArea(const PixelView& source, const SourceArea& area, PackedColor backColor,
                  const TargetRect& target, PixelGrid& result) {
    AreaReducer::OverBackColor(source.width, source.height, area, backColor, target, result)
        .AddRows(0, source);
}

void ResampleAreaKeepingAlpha(const PixelView& source, const SourceArea& area,
                              const TargetRect& target, PixelGrid& result) {
    AreaReducer::KeepingAlpha(source.width, source.height, area, target, result).AddRows(0, source);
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
