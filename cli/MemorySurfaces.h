#pragma once

#include "cli/CoreAdapter.h"
#include "platform/PixelSurface.h"

namespace tessarine::cli {

// The source picture as a drawing surface that the mappings read; it holds the 32 x 32
// colours and nothing else.
class SourceSurface final : public platform::PixelSurface {
public:
    explicit SourceSurface(const SourcePixels& pixels) : pixels_(pixels) {}

    [[nodiscard]] RGBValue GetPixel(int x, int y) const override {
        const bool inside = x >= 0 && y >= 0 && x < SourceSide && y < SourceSide;
        return inside ? pixels_[static_cast<std::size_t>(y * SourceSide + x)] : FailedPixelRead;
    }
    void SetPixel(int, int, RGBValue) override {}
    void Refresh() override {}

private:
    const SourcePixels& pixels_;
};

// A preview that nobody looks at: the program takes the colour numbers from the mapping's
// result, so what the mappings draw is let go.
class DiscardingSurface final : public platform::PixelSurface {
public:
    [[nodiscard]] RGBValue GetPixel(int, int) const override { return FailedPixelRead; }
    void SetPixel(int, int, RGBValue) override {}
    void Refresh() override {}
};

} // namespace tessarine::cli
