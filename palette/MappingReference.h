#pragma once

#include "palette/Mapping.h"

namespace tessarine::palette {

// Plain versions of the two mappings that compare every colour through RGBDiff, step by
// step. They are slow and kept as the yardstick for the fast versions in Mapping.cpp:
// both must make the same choices and give the same error figures, bit for bit.
MappingResult MapClosestReference(const PaletteTable& palettes,
                                  const platform::PixelSurface& source, PreviewSurfaces previews);

MappingResult MapSemiRandomReference(const PaletteTable& palettes,
                                     const platform::PixelSurface& source, PreviewSurfaces previews,
                                     platform::UniformSource& random);

} // namespace tessarine::palette
