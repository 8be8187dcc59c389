#pragma once

#include <cstdint>
#include <string>

#include "palette/Mapping.h"
#include "palette/PaletteTable.h"

namespace tessarine::job {

// What a project file may hold. The reader refuses anything outside these bounds, so that a
// damaged or hostile file never reaches the job.
inline constexpr int ProjectVersion = 1;
inline constexpr const char* ProjectFormat = "tessarine-project";
inline constexpr const char* ProjectSuffix = "tessarine";

// The original picture is embedded up to this size, so that a fit can be redone elsewhere.
inline constexpr std::int64_t LargestEmbeddedOriginal = 8LL * 1024 * 1024;
// A project holding the largest embedded original (base64 makes 4 bytes of every 3) and
// everything else stays well below this; a larger file is refused before it is read.
inline constexpr std::int64_t LargestProjectFile = 16LL * 1024 * 1024;
// Generous for a picture's width or height in pixels, and for a file path.
inline constexpr int LargestPictureSide = 1 << 20;
inline constexpr std::size_t LongestText = 4096;

[[nodiscard]] constexpr bool IsColorNumber(long long number) {
    return number >= 1 && number <= palette::ColorsPerPalette;
}
[[nodiscard]] constexpr bool IsChannel(long long value) {
    return value >= 0 && value <= 255;
}
[[nodiscard]] constexpr bool IsPaletteNumber(long long number) {
    return number >= 1 && number <= palette::PaletteCount;
}
[[nodiscard]] constexpr bool IsCellIndex(long long cell) {
    return cell >= 0 && cell < palette::PictureSide * palette::PictureSide;
}

// Whether a text is the lower-case hexadecimal form of a SHA-256 digest.
[[nodiscard]] bool IsSha256Text(const std::string& text);

// Reads a whole decimal number of 64 bits without sign (a seed), all of the text or nothing.
[[nodiscard]] bool ReadUnsigned64(const std::string& text, std::uint64_t& value);

} // namespace tessarine::job
