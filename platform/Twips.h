#pragma once

namespace tessarine::platform {

// Window geometry is given in twips, 1/1440 inch; at 96 dots per inch 15 twips make a pixel.
inline constexpr int TwipsPerPixel = 15;

constexpr int TwipsToPixels(int twips) {
    return twips / TwipsPerPixel;
}
constexpr double PixelsToTwips(double pixels) {
    return pixels * TwipsPerPixel;
}

} // namespace tessarine::platform
