#include "palette/PaletteTable.h"
