// Drawing one process and presenting the frame.
#pragma once

#include <stdint.h>

// While set, control point 0 of a graphic is its centre for placement.
extern uint8_t use_control_points;
