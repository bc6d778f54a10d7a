// A process's corners, bounding box, collision radius and centre offset.
#pragma once

class CPROCESS;

// Recomputes corners, bounds, radius and the centre offset of p; leaves them
// as they were when p's graphic is missing.
void compute_bounds(CPROCESS* p);

// The graphic code a direction table {n, code 1, ..., code n} picks for an
// angle; 0 when the table is unusable (n outside 1 to 360000).
int direction_table_code(const int* table, int angle);
