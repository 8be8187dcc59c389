#include "picture/AreaReducer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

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
            values[static_cast<std::size_t>(channel)] = LinearFromSrgb(channel);
        }
        return values;
    }();
    return table;
}

// The result pixels of one axis and, for each, the source pixels under it with the share
// of the result pixel that each covers; the shares of one result pixel add up to 1. The
// source pixels of one result pixel are neighbours, in order.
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

    [[nodiscard]] static PackedColor encode(const LinearColor& sum) {
        return PackColor(SrgbFromLinear(sum.red), SrgbFromLinear(sum.green),
                         SrgbFromLinear(sum.blue));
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

    [[nodiscard]] static PackedColor encode(const LinearColor& sum) {
        const int alpha =
            static_cast<int>(std::lround(std::clamp(sum.alpha, 0.0f, 1.0f) * ChannelMax));
        if (alpha == 0 || sum.alpha <= 0) {
            return 0;
        }
        return PackColor(SrgbFromLinear(sum.red / sum.alpha), SrgbFromLinear(sum.green / sum.alpha),
                         SrgbFromLinear(sum.blue / sum.alpha), alpha);
    }

private:
    [[nodiscard]] float at(int channel) const { return table_[static_cast<std::size_t>(channel)]; }
    const std::array<float, 256>& table_;
};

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

} // namespace

struct AreaReducer::State {
    bool keepsAlpha = false;
    PackedColor backColor = 0;
    TargetRect target;
    PixelGrid* result = nullptr;
    AxisTaps columns;
    AxisTaps rows;
    // Per result row: the first and the last source row under it.
    std::vector<int> firstSource;
    std::vector<int> lastSource;
    // The running sums of the result rows begun and not yet written, by result row.
    std::vector<std::vector<LinearColor>> sums;
    std::vector<LinearColor> across;
    // The colour whose uniform row `across` holds, until a row of pixels replaces it: a run of
    // uniform rows given in many calls (a large screen around a small picture) is reduced
    // across once.
    std::optional<PackedColor> acrossUniform;
    // The pixels of the last row of pixels reduced across, over the columns the taps read
    // (readFirst to readEnd), while `across` holds its sums: a row repeated below it (rows
    // a short file lacks, a screen around a small picture) is not reduced again.
    std::vector<PackedColor> lastLine;
    bool acrossLastLine = false;
    std::size_t readFirst = 0;
    std::size_t readEnd = 0;
    int nextResult = 0; // every result row above this one is written
    int endRow = 0;

    int sourceWidth = 0;

    [[nodiscard]] bool needs(int sourceRow) const;
    template <typename Reader> void addRow(int sourceRow, const PackedColor* line, const Reader&);
    template <typename Reader> void reduceAcross(const PackedColor* line, const Reader&);
    template <typename Reader> void distribute(int sourceRow);
    template <typename Reader>
    void addUniform(int firstRow, int count, PackedColor pixel, const Reader&);
    template <typename Reader> void finish(int resultRow);
    template <typename Reader> void passEmptyRows();
};

template <typename Reader> void AreaReducer::State::finish(int resultRow) {
    auto& sum = sums[static_cast<std::size_t>(resultRow)];
    sum.resize(static_cast<std::size_t>(target.width));
    PackedColor* out =
        result->pixels.data() +
        static_cast<std::size_t>(target.top + resultRow) * static_cast<std::size_t>(result->width) +
        static_cast<std::size_t>(target.left);
    for (std::size_t column = 0; column < sum.size(); ++column) {
        out[column] = Reader::encode(sum[column]);
    }
    std::vector<LinearColor>().swap(sum);
}

template <typename Reader> void AreaReducer::State::passEmptyRows() {
    // A result row with no source row under it keeps sums of nothing.
    while (nextResult < target.height && rows.count[static_cast<std::size_t>(nextResult)] == 0) {
        finish<Reader>(nextResult);
        ++nextResult;
    }
}

template <typename Reader>
void AreaReducer::State::addRow(int sourceRow, const PackedColor* line, const Reader& linear) {
    if (!needs(sourceRow)) {
        return;
    }
    const PackedColor* read = line + readFirst;
    const std::size_t readCount = readEnd - readFirst;
    if (!acrossLastLine || !std::equal(read, read + readCount, lastLine.begin())) {
        reduceAcross(line, linear);
        lastLine.assign(read, read + readCount);
        acrossLastLine = true;
    }
    acrossUniform.reset();
    distribute<Reader>(sourceRow);
}

bool AreaReducer::State::needs(int sourceRow) const {
    return nextResult < target.height &&
           sourceRow >= firstSource[static_cast<std::size_t>(nextResult)];
}

template <typename Reader>
void AreaReducer::State::reduceAcross(const PackedColor* line, const Reader& linear) {
    const auto width = static_cast<std::size_t>(target.width);
    for (std::size_t column = 0; column < width; ++column) {
        const auto tapFirst = static_cast<std::size_t>(columns.first[column]);
        const auto count = static_cast<std::size_t>(columns.count[column]);
        // The taps are neighbouring pixels; all but the first and the last lie wholly
        // under the result pixel and share one weight, so they are added first and
        // weighted once.
        LinearColor reduced;
        if (count == 0) {
            across[column] = reduced;
            continue;
        }
        const PackedColor* pixels = line + columns.index[tapFirst];
        addWeighted<Reader::KeepsAlpha>(reduced, linear(pixels[0]), columns.weight[tapFirst]);
        if (count >= 2) {
            LinearColor inner;
            for (std::size_t tap = 1; tap + 1 < count; ++tap) {
                add<Reader::KeepsAlpha>(inner, linear(pixels[tap]));
            }
            if (count >= 3) {
                addWeighted<Reader::KeepsAlpha>(reduced, inner, columns.weight[tapFirst + 1]);
            }
            addWeighted<Reader::KeepsAlpha>(reduced, linear(pixels[count - 1]),
                                            columns.weight[tapFirst + count - 1]);
        }
        across[column] = reduced;
    }
}

template <typename Reader> void AreaReducer::State::distribute(int sourceRow) {
    const auto width = static_cast<std::size_t>(target.width);
    // Result rows finish in order: the ones under this source row start at nextResult.
    for (int resultRow = nextResult;
         resultRow < target.height && firstSource[static_cast<std::size_t>(resultRow)] <= sourceRow;
         ++resultRow) {
        const auto row = static_cast<std::size_t>(resultRow);
        if (rows.count[row] == 0 || sourceRow > lastSource[row]) {
            continue;
        }
        auto& sum = sums[row];
        if (sum.empty()) {
            sum.assign(width, LinearColor{});
        }
        const float share =
            rows.weight[static_cast<std::size_t>(rows.first[row] + (sourceRow - firstSource[row]))];
        for (std::size_t column = 0; column < width; ++column) {
            addWeighted<Reader::KeepsAlpha>(sum[column], across[column], share);
        }
    }
    while (nextResult < target.height &&
           lastSource[static_cast<std::size_t>(nextResult)] <= sourceRow) {
        finish<Reader>(nextResult);
        ++nextResult;
        passEmptyRows<Reader>();
    }
}

template <typename Reader>
void AreaReducer::State::addUniform(int firstRow, int count, PackedColor pixel,
                                    const Reader& linear) {
    // Every such row reduces across to the same sums: made once, added for each row.
    for (int row = firstRow; row < firstRow + count && nextResult < target.height; ++row) {
        if (!needs(row)) {
            continue;
        }
        if (acrossUniform != pixel) {
            const std::vector<PackedColor> line(static_cast<std::size_t>(sourceWidth), pixel);
            reduceAcross(line.data(), linear);
            acrossUniform = pixel;
            acrossLastLine = false;
        }
        distribute<Reader>(row);
    }
}

AreaReducer::AreaReducer(std::unique_ptr<State> state) : state_(std::move(state)) {}
AreaReducer::AreaReducer(AreaReducer&&) noexcept = default;
AreaReducer& AreaReducer::operator=(AreaReducer&&) noexcept = default;
AreaReducer::~AreaReducer() = default;

std::unique_ptr<AreaReducer::State> AreaReducer::planned(int sourceWidth, int sourceHeight,
                                                         const SourceArea& area,
                                                         const TargetRect& target,
                                                         PixelGrid& result) {
    auto state = std::make_unique<AreaReducer::State>();
    state->target = target;
    state->result = &result;
    state->sourceWidth = sourceWidth;
    if (target.width <= 0 || target.height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) {
        state->target.height = 0; // nothing to write
        return state;
    }
    state->columns = axisTaps(area.left, area.width, target.width, sourceWidth);
    state->rows = axisTaps(area.top, area.height, target.height, sourceHeight);
    const auto height = static_cast<std::size_t>(target.height);
    state->firstSource.resize(height);
    state->lastSource.resize(height);
    state->sums.resize(height);
    state->across.resize(static_cast<std::size_t>(target.width));
    if (!state->columns.index.empty()) {
        const auto [least, most] =
            std::minmax_element(state->columns.index.begin(), state->columns.index.end());
        state->readFirst = static_cast<std::size_t>(*least);
        state->readEnd = static_cast<std::size_t>(*most) + 1;
    }
    int previous = 0;
    for (std::size_t row = 0; row < height; ++row) {
        const auto first = static_cast<std::size_t>(state->rows.first[row]);
        const int count = state->rows.count[row];
        // A row without taps neither waits for a source row nor holds the others back.
        state->firstSource[row] = count > 0 ? state->rows.index[first] : previous;
        state->lastSource[row] =
            count > 0 ? state->rows.index[first + static_cast<std::size_t>(count) - 1] : previous;
        previous = state->lastSource[row];
        state->endRow = std::max(state->endRow, state->lastSource[row] + 1);
    }
    return state;
}

AreaReducer AreaReducer::OverBackColor(int sourceWidth, int sourceHeight, const SourceArea& area,
                                       PackedColor backColor, const TargetRect& target,
                                       PixelGrid& result) {
    auto state = planned(sourceWidth, sourceHeight, area, target, result);
    state->backColor = backColor;
    state->passEmptyRows<LinearReader>();
    return AreaReducer(std::move(state));
}

AreaReducer AreaReducer::KeepingAlpha(int sourceWidth, int sourceHeight, const SourceArea& area,
                                      const TargetRect& target, PixelGrid& result) {
    auto state = planned(sourceWidth, sourceHeight, area, target, result);
    state->keepsAlpha = true;
    state->passEmptyRows<PremultipliedReader>();
    return AreaReducer(std::move(state));
}

void AreaReducer::AddRows(int firstRow, const PixelView& rows) {
    State& state = *state_;
    if (state.keepsAlpha) {
        const PremultipliedReader reader;
        for (int y = 0; y < rows.height && !Done(); ++y) {
            state.addRow(firstRow + y, rows.Row(y), reader);
        }
    } else {
        const LinearReader reader(state.backColor);
        for (int y = 0; y < rows.height && !Done(); ++y) {
            state.addRow(firstRow + y, rows.Row(y), reader);
        }
    }
}

void AreaReducer::AddUniformRows(int firstRow, int count, PackedColor pixel) {
    State& state = *state_;
    if (state.keepsAlpha) {
        state.addUniform(firstRow, count, pixel, PremultipliedReader());
    } else {
        state.addUniform(firstRow, count, pixel, LinearReader(state.backColor));
    }
}

int AreaReducer::EndRow() const {
    return state_->endRow;
}

bool AreaReducer::Done() const {
    return state_->nextResult >= state_->target.height;
}

} // namespace tessarine::picture
