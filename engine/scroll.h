// Scroll planes: a large picture shown through a region, following a camera.
// Each scroll has a back plane drawn opaque (incrementally, through the
// shared scroll cache) and a front plane drawn masked over it.
#pragma once

class CPROCESS;

enum SCROLL_FLAGS {
    SCROLL_TILE_BACK_X = 1,
    SCROLL_TILE_BACK_Y = 2,
    SCROLL_TILE_FRONT_X = 4,
    SCROLL_TILE_FRONT_Y = 8,
};

enum { MAX_SCROLLS = 20, SCROLL_OPEN_Z = 512 };

struct CSCROLL {
    int back_x;  // world x shown at the region's left edge
    int back_y;
    int front_x;
    int front_y;
    int cached_offset_x;  // -back_x as last drawn into the scroll cache
    int cached_offset_y;
    int z;
    int collection;
    int back_graphic;   // 0 or less: no back plane
    int front_graphic;  // 0 or less: no front plane
    int back_speed;     // percent of the camera position
    int front_speed;
    int region;
    int flags;        // SCROLL_FLAGS
    int full_redraw;  // non-zero: the next back-plane drawing is whole
    CPROCESS* camera;
};

extern CSCROLL scrolls[MAX_SCROLLS];

// The open scrolls, highest z first.
struct CSCROLLLIST {
    CSCROLL* entries[MAX_SCROLLS];
    int count;
};
extern CSCROLLLIST scroll_draw_list;

// The scroll that serves a COORDS_SCROLL process in a region; NULL until the
// first scroll is opened.
extern CSCROLL* (*scroll_lookup_hook)(CPROCESS* p, int region);

// Clears every scroll camera that points at p (p is being destroyed).
void scroll_forget_camera(CPROCESS* p);

// Scroll numbers are taken as signed bytes; only 0..19 act.
void open_scroll(int n, int collection, int back_graphic, int front_graphic, int region, int flags);
// Ends the camera process and takes the scroll off the draw list.
void close_scroll(int n);
// The next drawing of scroll n's back plane is whole.
void redraw_scroll(int n);
// The pre-draw hook: every listed scroll follows its camera and is clamped.
void update_scrolls();
// Camera follow and clamping (or tiling) of one scroll; NULL ignored.
void update_scroll(CSCROLL* s);
// The scroll serving p in region (the last listed one of that region, up to
// the one p is the camera of), updated; NULL when none.
CSCROLL* scroll_for_process(CPROCESS* p, int region);
// The scroll-layer hook: draws the listed scrolls whose z is not below z;
// sets *done once all are drawn.
void draw_scroll_layers(int z, int* done);
void draw_back_plane(CSCROLL* s);
void draw_front_plane(CSCROLL* s);
