#include "draw.h"

uint8_t use_control_points = 1;
