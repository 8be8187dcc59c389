#include "palette/Color.h"
