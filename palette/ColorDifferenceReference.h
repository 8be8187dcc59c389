#pragma once

#include "palette/ColorDifference.h"

namespace tessarine::palette {

// CIEDE2000 as the program computed it with the C library's atan2, exp and sin, kept as the
// yardstick for Ciede2000 and Ciede2000Each, which compute the rotation term's functions
// themselves: every difference of theirs must lie within a part in 10^12 of this one.
double Ciede2000Reference(const Lab& first, const Lab& second);

} // namespace tessarine::palette
