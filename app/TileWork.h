#pragma once

namespace tessarine {

// What the user asks to do with a mosaic's tile beyond looking at its chart: edit it in the
// Edit Chart window, or copy it in Copy Mode.
enum class TileWork { EditChart, CopyMode };

} // namespace tessarine
