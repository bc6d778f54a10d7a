// Video modes, the back buffer and the small display settings.
#pragma once

#include <stdint.h>

struct BITMAP;

enum { VIDEO_MODE_COUNT = 11, DEPTH_NOT_SET = 3254 };
enum { DISPLAY_FULLSCREEN = 1, DISPLAY_WINDOWED = 2 };  // Allegro's autodetect cards

extern int requested_depth;
extern int requested_display_kind;
extern int video_mode;
extern int buffer_width;
extern int buffer_height;
extern int current_depth;
extern int current_display_kind;
extern uint8_t video_ready;
extern BITMAP* back_buffer;
extern BITMAP* background_bitmap;
extern BITMAP* scroll_cache;
// The pixel collision test's scratch bitmaps; mode-bound like the others.
extern BITMAP* collision_scratch[3];
extern int screen_offset_x;
extern int screen_offset_y;
extern int buffer_bytes;
extern int video_bytes_used;
extern int mask_color;
extern uint8_t text_color_rgb[3];
extern int text_color;
extern uint8_t c16_recode;
extern uint8_t translucency_level;
extern uint8_t exit_key_enabled;
extern int exit_key;
extern int (*present_hook)(BITMAP* buffer);
extern int (*quit_confirm_hook)();

// The platform calls of the mode set, replaceable so that the fallback
// chain can be driven without a display.
struct CVIDEOPLATFORM {
    int (*set_gfx_mode)(int card, int w, int h, int v_w, int v_h);
    int (*get_desktop_resolution)(int* w, int* h);
    int (*desktop_color_depth)();
    BITMAP* (*create_video_bitmap)(int w, int h);
};
extern CVIDEOPLATFORM video_platform;

void request_color_depth(int bits);
void request_display_kind(int kind);
void set_frame_rate(int fps);
void set_translucency_level(int level);
void set_text_color(int r, int g, int b);
// Only keys inside Allegro's key array are taken; anything else is ignored.
void set_exit_key(int key);
void disable_exit_key();
void set_present_hook(int (*hook)(BITMAP*));
void set_quit_confirm_hook(int (*hook)());
void set_screen_offset(int x, int y);
// Size of *mode by the mode table; an out-of-range *mode becomes 0.
void mode_resolution(int* mode, int* w, int* h);
// Opens the screen at screen_mode's size with a buffer of buffer_mode's;
// returns video_ready, or 0 when nothing would change.
int set_screen_and_buffer_modes(int screen_mode, int buffer_mode);
int set_video_mode(int mode);
int get_video_mode();
int get_video_depth();
int get_display_kind();
int get_c16_recode();
// The window's close button: only asks the loop to end.
void request_quit();
// Ends the run at the next frame with a message (at most 127 bytes kept) and a status.
void request_exit(const char* message, int code);
int create_back_buffer();
// w x h in the current depth: video memory while it fits, else system, else memory; NULL on
// failure.
BITMAP* create_buffer_bitmap(int w, int h);
// A system bitmap, else a memory bitmap; NULL when w or h <= 0 or both fail.
BITMAP* create_work_bitmap(int w, int h);
int ensure_background();
void destroy_mode_bitmaps();
int open_gfx_mode(int card, int w, int h);
int install_display_switching(int mode);
void display_switch_in();
int video_memory_fits();
void count_video_bitmap();
