#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
// Generous for a picture's width or height in pixels.
inline constexpr int LargestPictureSide = 1 << 20;
// The longest path the system names a file by (PATH_MAX), and generous for a mapping's name.
inline constexpr std::size_t LongestText = 4096;
// A settings box holds at most this many characters (a Qt line edit's own limit), and a
// project keeps as many: whatever the boxes hold is saved and opens again.
inline constexpr std::size_t LongestSettingsText = 32767;

// Whether a text is the lower-case hexadecimal form of a SHA-256 digest.
[[nodiscard]] bool IsSha256Text(const std::string& text);

// Reads a whole decimal number of 64 bits without sign (a seed), all of the text or nothing.
[[nodiscard]] bool ReadUnsigned64(const std::string& text, std::uint64_t& value);

} // namespace tessarine::job
