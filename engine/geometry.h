// A process's corners, bounding box, collision radius and centre offset.
#pragma once

class CPROCESS;

// Recomputes corners, bounds, radius and the centre offset of p; leaves them
// as they were when p's graphic is missing.
void compute_bounds(CPROCESS* p);
