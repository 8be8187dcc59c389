#include "palette/DistinctColours.h"

namespace tessarine::palette {

DistinctColours DistinctColoursOf(const SourcePixels& source) {
    // An open-addressed table twice the size of the picture, each slot the number of its
    // colour or -1 while free.
    constexpr int SlotBits = 11;
    constexpr std::size_t Slots = std::size_t{1} << SlotBits;
    static_assert(Slots >= 2 * std::tuple_size_v<SourcePixels>);
    constexpr std::uint32_t Spread = 2654435761U; // Knuth's multiplier, to scatter the keys
    std::array<std::int16_t, Slots> numberOfSlot{};
    numberOfSlot.fill(-1);
    DistinctColours distinct;
    distinct.colours.reserve(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        const RGBValue colour = source[i];
        std::size_t slot = (static_cast<std::uint32_t>(colour) * Spread) >> (32 - SlotBits);
        while (numberOfSlot[slot] >= 0 &&
               distinct.colours[static_cast<std::size_t>(numberOfSlot[slot])] != colour) {
            slot = (slot + 1) % Slots;
        }
        if (numberOfSlot[slot] < 0) {
            numberOfSlot[slot] = static_cast<std::int16_t>(distinct.colours.size());
            distinct.colours.push_back(colour);
        }
        distinct.ofPixel[i] = static_cast<std::uint16_t>(numberOfSlot[slot]);
    }
    return distinct;
}

} // namespace tessarine::palette
