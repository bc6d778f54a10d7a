// Graphic editing lives in another area of the engine; until it is in the
// tree, this declares the one operation the text renderer needs.
#pragma once

int create_graphic(int w, int h, int cx, int cy, int color);
