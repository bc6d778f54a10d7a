// The resource registry.
#include "resources.h"

#include <allegro.h>
#include <stdlib.h>
#include <string.h>

#include "core.h"

// ---------------------------------------------------------------- helpers

static void release_entry(CGRAPHIC* g) {
    // The bitmap is tested first, while free takes NULL as it is. Clearing all three fields turns
    // the entry into an empty one, so releasing it again finds nothing to free.
    if (g->bitmap) destroy_bitmap(g->bitmap);
    free(g->points);
    g->bitmap = NULL;
    g->points = NULL;
    g->point_count = 0;
}

// The CGRAPHICSET constructor does not touch entries, and a store reads the old entry before
// replacing it, so the entries are zeroed ahead of the first write.
static void ensure_initialised(CGRAPHICSET* set) {
    if (!set->initialised) reset_graphic_set(set);
}

// ---------------------------------------------------------------- stacks

void push_free_id(CIDSTACK* st, int slot) {
    // The added 1 keeps 0 free to mean "empty" in pop_free_id: slot 0 is stored as 1 and slot 6 as
    // 7, so a popped value already serves as a 1-based id.
    if (st->top < 1024) st->ids[st->top++] = (uint16_t)(slot + 1);
}

uint16_t pop_free_id(CIDSTACK* st) {
    if (st->top < 1) return 0;
    return st->ids[--st->top];
}

// ---------------------------------------------------------------- sets

void reset_graphic_set(CGRAPHICSET* set) {
    // count is left alone, so an append after a reset carries on at the old index.
    set->initialised = 1;
    memset(set->entries, 0, sizeof set->entries);
}

uint32_t append_graphic(CGRAPHICSET* set, BITMAP* bmp) {
    return append_graphic_with_points(set, bmp, NULL, 0);
}

uint32_t append_graphic_with_points(CGRAPHICSET* set, BITMAP* bmp, uint16_t* points, int n) {
    // On a 0 return the set has taken nothing, and bmp and points still belong to the caller.
    if (!bmp || set->count >= GRAPHIC_SET_SIZE || n < 0) return 0;
    ensure_initialised(set);
    set->entries[set->count] = CGRAPHIC{bmp, points, n};
    return ++set->count;
}

int store_graphic(CGRAPHICSET* set, uint32_t code, BITMAP* bmp) {
    return store_graphic_with_points(set, code, bmp, NULL, 0);
}

int store_graphic_with_points(CGRAPHICSET* set, uint32_t code, BITMAP* bmp, uint16_t* points,
                              int n) {
    // Unlike an append, a store picks its own index and never moves count.
    if (code >= GRAPHIC_SET_SIZE || !bmp || n < 0) return 0;
    ensure_initialised(set);
    // A replaced graphic is released: nothing else owns it.
    CGRAPHIC* g = &set->entries[code];
    // Storing a pointer the entry already holds must not free it: the same bitmap with a new point
    // array releases only the old array.
    if (g->bitmap != bmp) {
        if (g->bitmap) destroy_bitmap(g->bitmap);
    }
    if (g->points != points) free(g->points);
    *g = CGRAPHIC{bmp, points, n};
    return 1;
}

int remove_graphic_bitmap(CGRAPHICSET* set, const BITMAP* bmp) {
    if (!bmp || !set->initialised) return 0;
    // All entries: sets filled by code keep count at 0.
    for (int i = 0; i < GRAPHIC_SET_SIZE; i++) {
        if (set->entries[i].bitmap == bmp) {
            // Just the first entry holding the bitmap is released.
            release_entry(&set->entries[i]);
            return 1;
        }
    }
    return 0;
}

void remove_graphic_at(CGRAPHICSET* set, uint32_t index) {
    if (index >= GRAPHIC_SET_SIZE || !set->initialised) return;
    release_entry(&set->entries[index]);
}

void destroy_graphic_set(CGRAPHICSET* set) {
    // initialised stays set, so a repeated call walks empty entries, and the next append starts
    // again at entry 0.
    if (!set->initialised) return;
    for (int i = 0; i < GRAPHIC_SET_SIZE; i++) release_entry(&set->entries[i]);
    set->count = 0;
}

// ---------------------------------------------------------------- registry

CRESOURCES::CRESOURCES() : collection_count(0), font_count(0), sound_count(0), song_count(0) {
    for (int i = 0; i < MAX_FONTS; i++) {
        memset(&fonts[i], 0, sizeof fonts[i]);
        fonts[i].loaded = 0;
    }
    for (int i = 0; i < MAX_SOUNDS; i++) sounds[i] = CSOUND{NULL, 0};
    for (int i = 0; i < MAX_SONGS; i++) songs[i] = CSONG{NULL, 0};
    for (int i = 0; i < MAX_REGIONS; i++) regions[i] = CREGION{0, 0, 1024, 768};
    memset(collection_loaded, 0, sizeof collection_loaded);
}

CGRAPHIC* find_graphic(CRESOURCES* r, int collection, int code) {
    if (code <= 0) return NULL;
    // Codes from 1000 up name system graphics whatever the collection is: 1003 is system entry 3.
    // Lower codes need a collection, where id 1 is slot 0.
    if (code >= SYSTEM_CODE_BASE) {
        if (!r->system_graphics.initialised || code - SYSTEM_CODE_BASE >= GRAPHIC_SET_SIZE)
            return NULL;
        return &r->system_graphics.entries[code - SYSTEM_CODE_BASE];
    }
    if (collection < 1 || collection >= MAX_COLLECTIONS) return NULL;
    CGRAPHICSET* set = &r->collections[collection - 1];
    if (!set->initialised) return NULL;
    // No upper check on code is needed here, since codes that reach this line are below 1000 and a
    // set has 1024 entries.
    return &set->entries[code];
}

BITMAP* graphic_bitmap(int collection, int code) {
    CGRAPHIC* g = find_graphic(&resources, collection, code);
    return g ? g->bitmap : NULL;
}

void destroy_resources(CRESOURCES* r) {
    // Pointers are cleared as they go, so a second call finds nothing to free.
    if (midi_driver && midi_driver->id != MIDI_NONE) stop_midi();
    for (int i = 0; i < MAX_SONGS; i++) {
        if (r->songs[i].midi) destroy_midi(r->songs[i].midi);
        r->songs[i].midi = NULL;
    }
    destroy_graphic_set(&r->system_graphics);
    for (int i = 0; i < MAX_COLLECTIONS; i++) destroy_graphic_set(&r->collections[i]);
    for (int i = 0; i < MAX_FONTS; i++) {
        if (!r->fonts[i].loaded) continue;
        for (int c = 0; c < 256; c++) {
            if (r->fonts[i].glyph[c]) destroy_bitmap(r->fonts[i].glyph[c]);
            r->fonts[i].glyph[c] = NULL;
        }
    }
    for (int i = 0; i < MAX_SOUNDS; i++) {
        if (r->sounds[i].sample) destroy_sample(r->sounds[i].sample);
        r->sounds[i].sample = NULL;
    }
}
