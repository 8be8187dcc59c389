#include "picture/JpegFrame.h"

#include <algorithm>
#include <array>

namespace tessarine::picture {

namespace {

constexpr std::uint8_t MarkerStart = 0xFF;
constexpr std::uint8_t StartOfImage = 0xD8;
constexpr std::uint8_t StartOfScan = 0xDA;
constexpr std::uint8_t EndOfImage = 0xD9;
constexpr int BlockSide = 8;
constexpr std::int64_t BytesPerBlock = 64 * 2;
// The most components a JPEG decoder accepts in one frame.
constexpr int MaximumComponents = 10;

// Start-of-frame markers are C0..CF except C4 (Huffman tables), C8 (reserved) and CC
// (arithmetic conditioning); C2, C6, CA and CE are the progressive ones.
bool isStartOfFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}
bool isProgressive(std::uint8_t marker) {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}
// Markers that stand alone, without a length: the restart markers and TEM.
bool hasNoLength(std::uint8_t marker) {
    return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

std::int64_t ceilDivide(std::int64_t value, std::int64_t divisor) {
    return (value + divisor - 1) / divisor;
}

} // namespace

std::optional<JpegFrame> ReadJpegFrame(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != MarkerStart || bytes[1] != StartOfImage) {
        return std::nullopt;
    }
    std::optional<JpegFrame> frame;
    std::array<int, MaximumComponents> horizontal{};
    std::array<int, MaximumComponents> vertical{};
    std::size_t at = 2;
    auto lengthAt = [&bytes](std::size_t position) {
        return (static_cast<std::size_t>(bytes[position]) << 8) | bytes[position + 1];
    };
    while (at + 1 < bytes.size()) {
        if (bytes[at] != MarkerStart) {
            // Not at a marker: the stream is broken here; judge from what was read.
            break;
        }
        const std::uint8_t marker = bytes[at + 1];
        if (marker == MarkerStart) {
            ++at; // fill byte
            continue;
        }
        at += 2;
        if (hasNoLength(marker)) {
            continue;
        }
        if (marker == EndOfImage || at + 2 > bytes.size()) {
            break;
        }
        const std::size_t length = lengthAt(at);
        if (length < 2) {
            break;
        }
        if (isStartOfFrame(marker) && !frame && at + 8 <= bytes.size()) {
            JpegFrame read;
            read.height = static_cast<int>(lengthAt(at + 3));
            read.width = static_cast<int>(lengthAt(at + 5));
            read.components = bytes[at + 7];
            read.wholePictureBuffer = isProgressive(marker);
            const int counted = std::min(read.components, MaximumComponents);
            for (int c = 0; c < counted; ++c) {
                const std::size_t entry = at + 8 + static_cast<std::size_t>(c) * 3;
                if (entry + 1 >= bytes.size()) {
                    break;
                }
                horizontal[static_cast<std::size_t>(c)] = std::max(1, bytes[entry + 1] >> 4);
                vertical[static_cast<std::size_t>(c)] = std::max(1, bytes[entry + 1] & 0x0F);
            }
            const int maxHorizontal = *std::max_element(horizontal.begin(), horizontal.end());
            const int maxVertical = *std::max_element(vertical.begin(), vertical.end());
            for (int c = 0; c < counted; ++c) {
                const int h = std::max(1, horizontal[static_cast<std::size_t>(c)]);
                const int v = std::max(1, vertical[static_cast<std::size_t>(c)]);
                // The component's blocks, rounded up to whole groups of its sampling, as a
                // decoder allocates them.
                const std::int64_t across =
                    ceilDivide(ceilDivide(std::int64_t{read.width} * h, std::max(1, maxHorizontal)),
                               BlockSide);
                const std::int64_t down = ceilDivide(
                    ceilDivide(std::int64_t{read.height} * v, std::max(1, maxVertical)), BlockSide);
                read.coefficientBytes +=
                    ceilDivide(across, h) * h * ceilDivide(down, v) * v * BytesPerBlock;
            }
            frame = read;
        } else if (marker == StartOfScan) {
            if (frame && at + 2 < bytes.size()) {
                const int inScan = bytes[at + 2];
                frame->wholePictureBuffer = frame->wholePictureBuffer || inScan < frame->components;
                return frame;
            }
            break;
        }
        at += length;
    }
    if (frame) {
        // The first scan was not reached: assume the costly case.
        frame->wholePictureBuffer = true;
    }
    return frame;
}

} // namespace tessarine::picture
