#include "palette/Recommendation.h"
