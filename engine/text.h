// Fonts and text items. Font 0 is Allegro's built-in 8 x 8 font; fonts 1 to
// 100 are bitmap fonts loaded from FNT files. Text items name a string, an
// int or a float by pointer and are drawn every frame on the text layer.
#pragma once

#include <stdint.h>

struct BITMAP;

enum TEXT_KIND { TEXT_INT = 0, TEXT_STRING = 1, TEXT_FLOAT = 2 };

// Align = row * 3 + column: column 0 puts the text's left edge at x, 1 its
// middle, 2 its right edge; row 0 its top at y, 1 its middle, 2 its bottom.
// Other values act as 0.
enum { TEXT_ALIGN_COUNT = 9 };

// The text layer lies at depth TEXT_LAYER_Z (loop.h).
enum { MAX_TEXT_ITEMS = 1024, TEXT_FORMAT_SIZE = 44 };

struct CTEXTITEM {
    int font;
    int x;
    int y;
    uint8_t align;
    int spacing;        // extra pixels after every character
    uint8_t region;     // 255: the whole bitmap
    const void* value;  // the caller's string, int or float, never copied
    uint8_t kind;       // TEXT_KIND
    uint8_t active;
};

extern CTEXTITEM text_items[MAX_TEXT_ITEMS];
// One past the highest item handed out and not since shrunk away.
extern int text_item_count;

// Loads a font file; its id (1..100), 0 on failure with nothing kept.
int load_fnt(const char* path);
// Releases a loaded font; other ids are ignored.
void unload_fnt(int id);
// The size of text in pixels (0 x 0 for a NULL text or a font above 100).
void measure_text(int font, const char* text, int spacing, int* w, int* h);
void measure_text_simple(int font, const char* text, int* w, int* h);
// Draws a string, int or float (kind) aligned at x, y, clipped to region
// (0..32; anything else: the whole of dest). Draws nothing on bad input.
void draw_text(BITMAP* dest, int font, int x, int y, int align, int spacing, int region,
               const void* value, int kind);
void draw_text_simple(BITMAP* dest, int font, int x, int y, int align, const void* value, int kind);
// Text items: the item id (1..1024), 0 when the value is NULL or the table
// is full. The value must outlive the item.
int add_text(int font, int x, int y, int align, const char* text);
int add_int_text(int font, int x, int y, int align, const int* value);
int add_float_text(int font, int x, int y, int align, const float* value);
// id 1..1024 removes that item; 0 or less removes them all.
void remove_text(int id);
void get_text_position(int id, int* x, int* y);
void set_text_position(int id, int x, int y);
void set_text_spacing(int id, int spacing);
void set_text_region(int id, int region);
// Renders text once into a new run-time graphic whose centre follows align;
// its code (1000 and up), 0 on failure.
int render_text_graphic(int font, const char* text, int align, int spacing);
int render_text_graphic_simple(int font, const char* text, int align);
// The text-layer hook: draws every active item into the back buffer and
// clears *pending.
void draw_text_layer(int* pending);
