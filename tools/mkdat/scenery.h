// Backdrops shared by the level picture and the title pictures.
#pragma once

#include "image.h"

// Sky in rows y0..y1 of columns x0..x1; `dusk` 0 is day, 1 is sunset.
// `world_x` offsets the cloud noise so that neighbouring screens join up.
void paint_sky(Image& img, int x0, int y0, int x1, int y1, double dusk, int world_x = 0);
// Distant blue mountains whose foot lies at row `foot`, filled down to `bottom`.
void paint_mountains(Image& img, int x0, int x1, int foot, int bottom, double dusk, uint32_t seed,
                     int world_x = 0);
// A row of dark pine trees standing on row `base` across the whole width.
void paint_forest_silhouette(Image& img, int base, Color c, uint32_t seed, int x0 = 0, int x1 = -1,
                             int world_x = 0);
void paint_stars(Image& img, int x0, int y0, int x1, int y1, uint32_t seed);
