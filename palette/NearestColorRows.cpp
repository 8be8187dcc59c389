// FindNearest over rows of RGB values (RgbNumbersDistance): what the main window's two
// buttons and the Rgb metric's plain mappings run on.
#include "palette/NearestColor.h"
#include "palette/VectorKernel.h"

namespace tessarine::palette {

RgbNumbersDistance::RgbNumbersDistance(const PaletteTable& palettes, int palette) {
    constexpr float DotScale = -2.0f * IndexScale;
    for (int k = 0; k < ColorsPerPalette; ++k) {
        const auto lane = static_cast<std::size_t>(k);
        const RGBValue value = palettes(palette, k + 1);
        const RgbChannels parts = SplitRgb(value);
        colour_[lane] = value;
        wide_.channels_[lane] = parts;
        const auto red = static_cast<float>(parts.red);
        const auto green = static_cast<float>(parts.green);
        const auto blue = static_cast<float>(parts.blue);
        expanded_.base[k] =
            (red * red + green * green + blue * blue) * IndexScale + static_cast<float>(k);
        expanded_.red[k] = DotScale * red;
        expanded_.green[k] = DotScale * green;
        expanded_.blue[k] = DotScale * blue;
        compact_ = compact_ && value >= 0 && value <= LargestColor;
    }
}

// Every value of a row search is a whole number, exact in single precision, and the roots
// are correctly rounded, so both versions give the same bits.
TESSARINE_VECTOR_KERNEL void RgbNumbersDistance::FindNearest(const Row& pixels,
                                                             Found<PictureSide>& found) const {
    palette::FindNearest<Wanted::Nearest>(*this, pixels, found);
}

TESSARINE_VECTOR_KERNEL void RgbNumbersDistance::FindNearestTwo(const Row& pixels,
                                                                Found<PictureSide>& found) const {
    palette::FindNearest<Wanted::NearestTwo>(*this, pixels, found);
}

} // namespace tessarine::palette
