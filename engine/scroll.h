// Scroll planes: a large picture shown through a region, following a camera.
#pragma once

class CPROCESS;

enum SCROLL_FLAGS {
    SCROLL_TILE_BACK_X = 1,
    SCROLL_TILE_BACK_Y = 2,
    SCROLL_TILE_FRONT_X = 4,
    SCROLL_TILE_FRONT_Y = 8,
};

enum { MAX_SCROLLS = 20 };

struct CSCROLL {
    int back_x;
    int back_y;
    int front_x;
    int front_y;
    int cached_offset_x;
    int cached_offset_y;
    int z;
    int collection;
    int back_graphic;
    int front_graphic;
    int back_speed;
    int front_speed;
    int region;
    int flags;
    int full_redraw;
    CPROCESS* camera;
};

extern CSCROLL scrolls[MAX_SCROLLS];

// The scroll that serves a COORDS_SCROLL process in a region; NULL until the
// first scroll is opened.
extern CSCROLL* (*scroll_lookup_hook)(CPROCESS* p, int region);

// Clears every scroll camera that points at p (p is being destroyed).
void scroll_forget_camera(CPROCESS* p);
