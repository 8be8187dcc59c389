#include "palette/Mapping.h"
