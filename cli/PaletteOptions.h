#pragma once

#include <QString>

#include "cli/CommandLine.h"
#include "palette/PaletteTable.h"
#include "platform/Expected.h"

namespace tessarine::cli {

// Both fail with the reason when they cannot do what they are asked (the file, the line and
// what is wrong), after which the run does nothing more; they succeed when all went well or
// when their option is not given.

// --palettes FILE: the 240 colours of the file replace the table. The table changes only
// when the file was read whole.
platform::Expected<void, QString> ReadPalettesOption(const RunSettings& settings,
                                                     palette::PaletteTable& palettes);
// --write-palettes FILE: the table in the format the file name's ending names, written
// whole or not at all.
platform::Expected<void, QString> WritePalettesOption(const RunSettings& settings,
                                                      const palette::PaletteTable& palettes);

} // namespace tessarine::cli
