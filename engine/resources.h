// The resource registry: run-time graphics, collections, fonts, sounds,
// songs and regions, all named by small numbers handed out last freed first.
#pragma once

#include <stdint.h>

struct BITMAP;
struct SAMPLE;
struct MIDI;

enum { SYSTEM_CODE_BASE = 1000 };
enum {
    GRAPHIC_SET_SIZE = 1024,
    MAX_COLLECTIONS = 1000,
    MAX_FONTS = 100,
    MAX_SOUNDS = 1024,
    MAX_SONGS = 100,
    MAX_REGIONS = 33
};

// Freed slot numbers, the last freed on top; each stored as slot + 1.
struct CIDSTACK {
    CIDSTACK() : top(0) {}
    uint16_t ids[1024];
    int top;
};

// One graphic: the entry owns its bitmap and its control points.
struct CGRAPHIC {
    BITMAP* bitmap;    // NULL: the entry is empty
    uint16_t* points;  // point_count (x, y) pairs, malloc'd; point 0 is the centre
    int point_count;
};

struct CGRAPHICSET {
    CGRAPHICSET() : count(0), initialised(0) {}
    CGRAPHIC entries[GRAPHIC_SET_SIZE];
    uint32_t count;       // entries appended so far
    uint8_t initialised;  // entries cleared by the first store or append
};

struct CREGION {
    int x0, y0, x1, y1;
};

// A sound effect slot.
struct CSOUND {
    SAMPLE* sample;  // NULL: empty
    uint8_t loop;    // non-zero: every play loops until stopped
};

// A font slot; font id 0 is Allegro's built-in font and has no slot.
struct CFONT {
    BITMAP* glyph[256];  // NULL: no glyph
    int y_offset[256];
    int width[256];
    uint8_t loaded;
};

struct CSONG {
    MIDI* midi;
    int32_t unused;
};

struct CRESOURCES {
    CRESOURCES();
    CGRAPHICSET system_graphics;
    CIDSTACK free_system_codes;
    CGRAPHICSET collections[MAX_COLLECTIONS];
    CIDSTACK free_collection_ids;
    int collection_count;
    CFONT fonts[MAX_FONTS];
    CIDSTACK free_font_ids;
    int font_count;
    CSOUND sounds[MAX_SOUNDS];
    CIDSTACK free_sound_ids;
    int sound_count;
    CSONG songs[MAX_SONGS];
    CIDSTACK free_song_ids;
    int song_count;
    CREGION regions[MAX_REGIONS];
    // Which collection slots hold a loaded collection, so that an unload of
    // an id that is not loaded can never hand one slot to two collections.
    uint8_t collection_loaded[MAX_COLLECTIONS];
};

// Stacks.
void push_free_id(CIDSTACK* st, int slot);  // dropped on a full stack
uint16_t pop_free_id(CIDSTACK* st);         // slot + 1, or 0 when empty

// Graphic sets. The appends return the new count (index + 1), 0 on failure;
// the stores return 1, 0 on failure.
void reset_graphic_set(CGRAPHICSET* set);
uint32_t append_graphic(CGRAPHICSET* set, BITMAP* bmp);
uint32_t append_graphic_with_points(CGRAPHICSET* set, BITMAP* bmp, uint16_t* points, int n);
int store_graphic(CGRAPHICSET* set, uint32_t code, BITMAP* bmp);
int store_graphic_with_points(CGRAPHICSET* set, uint32_t code, BITMAP* bmp, uint16_t* points,
                              int n);
int remove_graphic_bitmap(CGRAPHICSET* set, const BITMAP* bmp);  // 1 when found
void remove_graphic_at(CGRAPHICSET* set, uint32_t index);
void destroy_graphic_set(CGRAPHICSET* set);

// The entry a graphic reference names, or NULL; the entry may be empty.
CGRAPHIC* find_graphic(CRESOURCES* r, int collection, int code);
// The bitmap of a graphic reference, or NULL.
BITMAP* graphic_bitmap(int collection, int code);
// Releases everything the registry holds; called once after the run.
void destroy_resources(CRESOURCES* r);
