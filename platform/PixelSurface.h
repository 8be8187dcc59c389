#pragma once

#include "platform/ColorValue.h"

namespace tessarine::platform {

// A persistent drawing surface: a backing image that keeps what was written into it,
// answers pixel reads and repaints its box on request. Positions are in pixels with the
// origin at the top left.
class PixelSurface {
public:
    virtual ~PixelSurface() = default;

    // The colour at (x, y), or FailedPixelRead when the position lies outside the surface.
    [[nodiscard]] virtual RGBValue GetPixel(int x, int y) const = 0;
    // Sets one pixel; a position outside the surface is ignored.
    virtual void SetPixel(int x, int y, RGBValue colour) = 0;
    // Puts what the surface holds on the screen at once, before returning.
    virtual void Refresh() = 0;
};

} // namespace tessarine::platform
