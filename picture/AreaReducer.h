#pragma once

#include <memory>

#include "picture/Resample.h"

namespace tessarine::picture {

// The area mapping of ResampleArea and ResampleAreaKeepingAlpha, fed with the source a
// band of rows at a time from the top down, so that no picture is ever held whole: a
// decoder hands over each band as it comes and the result grows with it. Each source row
// is reduced across once, however many result rows it lies under, and every result pixel
// gets the same sums, in the same order, as the whole-picture mapping makes: the results
// are equal to the last bit.
class AreaReducer {
public:
    // Transparent pixels are put over backColor (its alpha ignored); the result is opaque.
    static AreaReducer OverBackColor(int sourceWidth, int sourceHeight, const SourceArea& area,
                                     PackedColor backColor, const TargetRect& target,
                                     PixelGrid& result);
    // The result keeps the mean alpha, colours weighted by their alpha.
    static AreaReducer KeepingAlpha(int sourceWidth, int sourceHeight, const SourceArea& area,
                                    const TargetRect& target, PixelGrid& result);

    AreaReducer(AreaReducer&&) noexcept;
    AreaReducer& operator=(AreaReducer&&) noexcept;
    ~AreaReducer();

    // Adds the source rows from firstRow down, rows.height of them, each sourceWidth wide.
    // Bands come in order, each starting where the one before ended; rows the result does
    // not read are passed over.
    void AddRows(int firstRow, const PixelView& rows);
    // Adds count rows from firstRow on whose every pixel is pixel, at the cost of one row
    // and a pass over the result's width for each.
    void AddUniformRows(int firstRow, int count, PackedColor pixel);

    // One past the last source row the result reads: the decoding may stop there.
    [[nodiscard]] int EndRow() const;
    // Every result row has been written.
    [[nodiscard]] bool Done() const;

private:
    struct State;
    explicit AreaReducer(std::unique_ptr<State> state);
    static std::unique_ptr<State> planned(int sourceWidth, int sourceHeight, const SourceArea& area,
                                          const TargetRect& target, PixelGrid& result);
    std::unique_ptr<State> state_;
};

} // namespace tessarine::picture
