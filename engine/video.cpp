/*
 * Opens the screen at one of the sizes in mode_sizes and keeps everything that depends on the open
 * mode in step with it. The request functions only store wishes; set_screen_and_buffer_modes reads
 * them, frees the old bitmaps, tries depths until a mode opens, then makes the back buffer and
 * works out the mask colour, text colour and blending again. Bitmaps for drawing go into video
 * memory while video_bytes_used leaves room, and otherwise into system or plain memory. The state
 * is plain globals, so a mode set changes it for all readers at once.
 */
#include "video.h"

#include <allegro.h>
#include <string.h>

#include "core.h"
#include "draw.h"
#include "helpers.h"
#include "loop.h"
#include "palette.h"
#include "scroll.h"

// ---------------------------------------------------------------- state

int requested_depth = 8;
int requested_display_kind = DISPLAY_WINDOWED;
int video_mode = 0;
int buffer_width = 0;
int buffer_height = 0;
// 3254 is no colour depth and neither display kind, so both values read as "no mode yet" until a
// mode set succeeds.
int current_depth = DEPTH_NOT_SET;
int current_display_kind = DEPTH_NOT_SET;
uint8_t video_ready = 0;
BITMAP* back_buffer = NULL;
BITMAP* background_bitmap = NULL;
BITMAP* scroll_cache = NULL;
BITMAP* collision_scratch[3] = {NULL, NULL, NULL};
int screen_offset_x = 0;
int screen_offset_y = 0;
// buffer_bytes is the size of one back buffer; video_bytes_used starts as the screen's size at
// each mode set and grows with every counted video bitmap.
int buffer_bytes = 0;
int video_bytes_used = 0;
int mask_color = 0;
// Kept as separate bytes because text_color, the packed form, holds for one pixel format only and
// is rebuilt from these after a mode set.
uint8_t text_color_rgb[3] = {255, 255, 255};
int text_color = 0;
uint8_t c16_recode = 0;
uint8_t translucency_level = 127;
uint8_t exit_key_enabled = 1;
int exit_key = KEY_ESC;
int (*present_hook)(BITMAP* buffer) = NULL;
int (*quit_confirm_hook)() = NULL;

static int real_desktop_resolution(int* w, int* h) {
    return get_desktop_resolution(w, h);
}
static int real_desktop_depth() {
    return desktop_color_depth();
}
static BITMAP* real_create_video_bitmap(int w, int h) {
    return create_video_bitmap(w, h);
}

CVIDEOPLATFORM video_platform = {set_gfx_mode, real_desktop_resolution, real_desktop_depth,
                                 real_create_video_bitmap};

// A video bitmap that turned out to share the visible screen: kept out of
// use, and freed with the other mode-bound bitmaps.
static BITMAP* screen_alias = NULL;

static const int mode_sizes[VIDEO_MODE_COUNT][2] = {
    {320, 200}, {320, 240}, {320, 400}, {360, 240}, {360, 360},  {376, 282},
    {400, 300}, {640, 400}, {640, 480}, {800, 600}, {1024, 768},
};

// Clearing the pointer makes a second call harmless and lets ensure_background see that it must
// create a new bitmap.
static void destroy_and_clear(BITMAP** b) {
    if (*b) {
        destroy_bitmap(*b);
        *b = NULL;
    }
}

// ---------------------------------------------------------------- setters

void request_color_depth(int bits) {
    // Any other number means 8. The mode set may replace this wish, and it then holds the depth
    // last tried.
    requested_depth = (bits == 15 || bits == 16 || bits == 24 || bits == 32) ? bits : 8;
}

void request_display_kind(int kind) {
    requested_display_kind = kind;
}

// The period is in timer ticks, 1193181 to the second: 60 fps gives 19886. Zero or a negative rate
// gives 1193, about a millisecond, and rates above 1193181 would divide to 0, hence the floor of
// 1.
void set_frame_rate(int fps) {
    // A period of 0 would never fire, and the loop would wait for ever.
    long period = fps > 0 ? 1193181L / fps : 1193L;
    if (period < 1) period = 1;
    install_int_ex(frame_tick, (int)period);
}

void set_translucency_level(int level) {
    translucency_level = (uint8_t)level;
}

void set_text_color(int r, int g, int b) {
    text_color_rgb[0] = (uint8_t)r;
    text_color_rgb[1] = (uint8_t)g;
    text_color_rgb[2] = (uint8_t)b;
    text_color = makecol(text_color_rgb[0], text_color_rgb[1], text_color_rgb[2]);
}

void set_exit_key(int key_code) {
    // The loop reads Allegro's key array at this index.
    if (key_code > 0 && key_code < KEY_MAX) {
        // A valid key also undoes disable_exit_key; an ignored one leaves the key as it was, on or
        // off.
        exit_key_enabled = 1;
        exit_key = key_code;
    }
}

void disable_exit_key() {
    exit_key_enabled = 0;
}
void set_present_hook(int (*hook)(BITMAP*)) {
    present_hook = hook;
}
void set_quit_confirm_hook(int (*hook)()) {
    quit_confirm_hook = hook;
}

void set_screen_offset(int x, int y) {
    screen_offset_x = x;
    screen_offset_y = y;
}

// The corrected number is written back through mode, so the caller's variable always ends up as a
// valid row of the table.
void mode_resolution(int* mode, int* w, int* h) {
    if (!mode) return;
    if (*mode < 0 || *mode >= VIDEO_MODE_COUNT) *mode = 0;
    if (w) *w = mode_sizes[*mode][0];
    if (h) *h = mode_sizes[*mode][1];
}

int get_video_mode() {
    return video_mode;
}
int get_video_depth() {
    return current_depth;
}
int get_display_kind() {
    return current_display_kind;
}
int get_c16_recode() {
    return c16_recode;
}

// Unlike request_exit, leaves the exit message and code as they are.
void request_quit() {
    quit_requested.store(1);
}

void request_exit(const char* message, int code) {
    exit_message[0] = 0;
    if (message) {
        strncpy(exit_message, message, EXIT_MESSAGE_SIZE - 1);
        // strncpy adds no terminator when the message fills the space. The quit flag is raised
        // last, after message and code are in place.
        exit_message[EXIT_MESSAGE_SIZE - 1] = 0;
    }
    exit_code = code;
    quit_requested.store(1);
}

// ---------------------------------------------------------------- bitmaps

int video_memory_fits() {
    if (!gfx_driver) return 0;
    return (unsigned)(video_bytes_used + buffer_bytes) < (unsigned)gfx_driver->vid_mem;
}

void count_video_bitmap() {
    video_bytes_used += buffer_bytes;
}

BITMAP* create_buffer_bitmap(int w, int h) {
    if (w <= 0 || h <= 0) return NULL;
    BITMAP* bmp = NULL;
    if (video_memory_fits()) {
        bmp = video_platform.create_video_bitmap(w, h);
        if (bmp && screen && is_same_bitmap(bmp, screen)) {
            // Drawing into it would show half-made frames; keep it aside.
            if (screen_alias)
                destroy_bitmap(bmp);
            else
                screen_alias = bmp;
            // The alias is not counted, since it lies on screen memory that video_bytes_used
            // already includes. While it is held, the second request can be given other memory.
            bmp = video_memory_fits() ? video_platform.create_video_bitmap(w, h) : NULL;
        }
    }
    if (bmp) {
        count_video_bitmap();
        return bmp;
    }
    return create_work_bitmap(w, h);
}

BITMAP* create_work_bitmap(int w, int h) {
    if (w <= 0 || h <= 0) return NULL;
    // Allegro asks the driver for system bitmaps: none before a mode is set.
    BITMAP* bmp = gfx_driver ? create_system_bitmap(w, h) : NULL;
    if (!bmp) bmp = create_bitmap(w, h);
    return bmp;
}

// Needs the mode open and the byte counts set. Region 0 is reset to the whole buffer, as its size
// may have changed.
int create_back_buffer() {
    back_buffer = create_buffer_bitmap(buffer_width, buffer_height);
    if (!back_buffer) return 0;
    if (screen) clear_bitmap(screen);
    clear_bitmap(back_buffer);
    CREGION* r0 = &resources.regions[0];
    r0->x0 = 0;
    r0->y0 = 0;
    r0->x1 = buffer_width;
    r0->y1 = buffer_height;
    return 1;
}

// Made on first use and cleared only then, so later calls keep the picture. After a mode set the
// next call makes one of the new size.
int ensure_background() {
    if (!background_bitmap) {
        background_bitmap = create_work_bitmap(buffer_width, buffer_height);
        if (background_bitmap) clear_bitmap(background_bitmap);
    }
    return background_bitmap != NULL;
}

void destroy_mode_bitmaps() {
    destroy_and_clear(&scroll_cache);
    destroy_and_clear(&background_bitmap);
    destroy_and_clear(&back_buffer);
    for (int i = 0; i < 3; i++) destroy_and_clear(&collision_scratch[i]);
    destroy_and_clear(&trans_scratch);
    destroy_and_clear(&trans_backdrop);
    destroy_and_clear(&screen_alias);
}

// ---------------------------------------------------------------- display

void display_switch_in() {
    // Runs on Allegro's window thread; the scroll drawing reads the flag.
    for (int i = 0; i < MAX_SCROLLS; i++)
        __atomic_store_n(&scrolls[i].full_redraw, 1, __ATOMIC_RELAXED);
}

// Allegro attaches the callback to the switch mode chosen before it, so the order matters. The
// result speaks for the mode alone.
int install_display_switching(int mode) {
    int r = set_display_switch_mode(mode);
    set_display_switch_callback(SWITCH_IN, display_switch_in);
    return r != -1;
}

int open_gfx_mode(int card, int w, int h) {
    int r = video_platform.set_gfx_mode(card, w, h, 0, 0);
    install_display_switching(SWITCH_BACKGROUND);
    return r;
}

// Leaves requested_depth at the depth tried; the next step of the fallback chain tests it, and
// current_depth is taken from it.
static int try_depth(int depth, int sw, int sh) {
    requested_depth = depth;
    set_color_depth(depth);
    return open_gfx_mode(requested_display_kind, sw, sh);
}

int set_screen_and_buffer_modes(int screen_mode, int buffer_mode) {
    video_mode = buffer_mode;
    mode_resolution(&video_mode, &buffer_width, &buffer_height);
    int sw, sh;
    mode_resolution(&screen_mode, &sw, &sh);

    // A failed mode set leaves no back buffer, so asking again for the same mode is never skipped
    // here.
    if (back_buffer && SCREEN_W == sw && SCREEN_H == sh && back_buffer->w == buffer_width &&
        back_buffer->h == buffer_height && bitmap_color_depth(back_buffer) == requested_depth &&
        requested_display_kind == current_display_kind)
        return 0;

    // Saved before the mode changes and put back once the new back buffer exists.
    if (palette_from_program) get_palette(engine_palette);
    // These bitmaps belong to the old graphics mode and must go before the next one is opened.
    destroy_mode_bitmaps();

    int dw = 0, dh = 0;
    // Full screen is forced when the desktop size is unknown or the mode covers it both ways: 640
    // x 480 on a 640 x 480 desktop, but not 640 x 400. The choice stays in requested_display_kind
    // for later mode sets.
    if (video_platform.get_desktop_resolution(&dw, &dh) != 0 || (sw >= dw && sh >= dh))
        requested_display_kind = DISPLAY_FULLSCREEN;

    // A window gets no more depth than the desktop: on a 16-bit desktop 32 drops to 24 and then to
    // 16, on a 24-bit one it stops at 24.
    if (requested_depth == 32 && requested_display_kind == DISPLAY_WINDOWED &&
        video_platform.desktop_color_depth() <= 31)
        requested_depth = 24;
    if (requested_depth == 24 && requested_display_kind == DISPLAY_WINDOWED &&
        video_platform.desktop_color_depth() <= 23)
        requested_depth = 16;

    set_color_depth(requested_depth);
    int r = open_gfx_mode(requested_display_kind, sw, sh);
    // Each line runs only if the last try failed. From 32 on a 16-bit desktop the order is 32, 24,
    // 16, 15; from 24 on a 32-bit desktop it is 24, then 32, and no further. Depths 8 and 15 have
    // no substitute.
    if (r != 0 && requested_depth == 32) r = try_depth(24, sw, sh);
    if (r != 0 && requested_depth == 24)
        r = try_depth(video_platform.desktop_color_depth() > 24 ? 32 : 16, sw, sh);
    if (r != 0 && requested_depth == 16) r = try_depth(15, sw, sh);
    // The last resort is a window at the depth tried last.
    if (r != 0 && requested_display_kind == DISPLAY_FULLSCREEN) {
        requested_display_kind = DISPLAY_WINDOWED;
        r = open_gfx_mode(requested_display_kind, sw, sh);
    }
    if (r != 0) {
        video_ready = 0;
        return 0;
    }

    set_color_conversion(COLORCONV_TOTAL);
    int bpp = bytes_per_pixel(requested_depth);
    // Both counts must be set before create_back_buffer, which uses them to choose video memory or
    // not.
    buffer_bytes = buffer_width * buffer_height * bpp;
    video_bytes_used = sw * sh * bpp;

    if (!create_back_buffer()) {
        video_ready = 0;
        return 0;
    }
    if (palette_from_program) set_palette(engine_palette);

    video_ready = 1;
    current_depth = requested_depth;
    current_display_kind = requested_display_kind;
    // The mask colour depends on the depth. Without a screen, as with a replaced platform, the
    // back buffer supplies it.
    mask_color = bitmap_mask_color(screen ? screen : back_buffer);
    // Comes after set_palette because in 8-bit modes makecol picks the nearest palette entry.
    text_color = makecol(text_color_rgb[0], text_color_rgb[1], text_color_rgb[2]);

    forget_blend_mode();
    if (current_depth > 8) {
        // Pixel value 1 has only its lowest bit set: with blue in the low five bits that expands
        // to 8, with blue elsewhere to 0.
        c16_recode = getb16(1) == 8;
        set_blend_mode(0, 0, 0, translucency_level, BLEND_TRANS);
    }
    return video_ready;
}

int set_video_mode(int mode) {
    return set_screen_and_buffer_modes(mode, mode);
}
