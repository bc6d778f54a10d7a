/*
 * Loads bitmap fonts into the registry, measures and draws strings, and keeps a table of text
 * items that are redrawn every time the text layer is drawn. An item stores a pointer to its
 * value, and draw_text formats it at each drawing, so a number on screen follows its variable.
 * draw_text relies on measure_text for alignment, and both step through the glyphs by the same
 * widths, so a change to one must be made in the other. render_text_graphic sends the same drawing
 * into a new graphic instead of the back buffer.
 */
#include "text.h"

#include <allegro.h>
#include <stdio.h>
#include <string.h>

#include "core.h"
#include "files.h"
#include "formats.h"
#include "fpg.h"
#include "gedit.h"
#include "helpers.h"
#include "loop.h"
#include "palette.h"
#include "resources.h"
#include "video.h"

// An item's id is its index plus 1, and items do not move, so an id stays valid while others are
// removed.
CTEXTITEM text_items[MAX_TEXT_ITEMS];
// One past the last active item, not the number of active ones: there may be inactive items below
// it.
int text_item_count = 0;

// ---------------------------------------------------------------- helpers

namespace {

// Glyphs larger than this, or placed further off the line, are not glyphs
// but damage in the file.
const int MAX_GLYPH_SIDE = 4096;
const int MAX_GLYPH_Y_OFFSET = 32767;
// Glyphs the end of the file cuts short are kept with their missing pixels
// transparent, up to this many missing pixels in all: a file cut once cuts
// one glyph, and a table of glyphs all reaching past the end must not make
// up gigabytes.
const int64_t MAX_MISSING_GLYPH_PIXELS = (int64_t)MAX_GLYPH_SIDE * MAX_GLYPH_SIDE;

// glyph is cleared along with loaded, so measuring with a released font meets no freed bitmap.
void release_font(CFONT* f) {
    for (int c = 0; c < 256; c++) {
        if (f->glyph[c]) destroy_bitmap(f->glyph[c]);
        f->glyph[c] = NULL;
    }
    f->loaded = 0;
}

// The text a value shows, formatted into buf when it is a number.
const char* text_of(const void* value, int kind, char* buf) {
    // Numbers are read through the pointer at this moment. A string is returned as it is, with buf
    // unused.
    switch (kind) {
        case TEXT_INT:
            snprintf(buf, TEXT_FORMAT_SIZE, "%d", *(const int*)value);
            return buf;
        case TEXT_FLOAT:
            snprintf(buf, TEXT_FORMAT_SIZE, "%.2f", (double)*(const float*)value);
            return buf;
        case TEXT_STRING:
            return (const char*)value;
    }
    return NULL;
}

// Only the pointer is stored, so the value must outlive the item. New items go at the end even if
// there are inactive ones before it, and a full table or a NULL value gives 0.
int add_item(int font, int x, int y, int align, const void* value, int kind) {
    if (!text_layer_hook) text_layer_hook = draw_text_layer;
    if (!value || text_item_count >= MAX_TEXT_ITEMS) return 0;
    CTEXTITEM* t = &text_items[text_item_count];
    t->font = font;
    t->x = x;
    t->y = y;
    t->align = (uint8_t)align;
    t->spacing = 0;
    t->region = 255;
    t->value = value;
    t->kind = (uint8_t)kind;
    t->active = 1;
    return ++text_item_count;
}

// Any slot in range is accepted, active or not.
CTEXTITEM* item_of(int id) {
    return id >= 1 && id <= MAX_TEXT_ITEMS ? &text_items[id - 1] : NULL;
}

// A glyph bitmap can be drawn onto dest: the same depth, or an 8-bit glyph.
bool drawable_on(BITMAP* glyph, BITMAP* dest) {
    int d = bitmap_color_depth(glyph);
    return d == 8 || d == bitmap_color_depth(dest);
}

}  // namespace

// ---------------------------------------------------------------- fonts

int load_fnt(const char* path) {
    if (!path) return 0;
    FILE* f = open_regular_file(path);
    if (!f) return 0;
    // The size stays -1 if seeking fails, which the header check below then rejects as too short.
    int64_t file_size = -1;
    if (fseek(f, 0, SEEK_END) == 0) file_size = ftell(f);
    static uint8_t header[FNT_HEADER_SIZE];
    if (file_size < FNT_HEADER_SIZE || fseek(f, 0, SEEK_SET) != 0 ||
        fread(header, 1, FNT_HEADER_SIZE, f) != FNT_HEADER_SIZE ||
        memcmp(header, FNT_MAGIC, FNT_MAGIC_SIZE) != 0) {
        fclose(f);
        return 0;
    }
    // Each component is limited to 63, the top of Allegro's palette range.
    uint8_t palette[FNT_PALETTE_SIZE];
    for (int i = 0; i < FNT_PALETTE_SIZE; i++) {
        uint8_t c = header[FNT_PALETTE_OFFSET + i];
        palette[i] = c > 63 ? 63 : c;
    }
    // This happens before a slot is found, so a load that fails later may still have changed the
    // palette.
    if (current_depth > 8 || !palette_locked) set_palette_rgb3(palette);

    // A freed slot is preferred. A fresh one is only counted in font_count once the load has
    // succeeded.
    int reused = pop_free_id(&resources.free_font_ids);
    int id = reused;
    if (id == 0) {
        if (resources.font_count >= MAX_FONTS) {
            fclose(f);
            return 0;
        }
        id = resources.font_count + 1;
    }
    CFONT* font = &resources.fonts[id - 1];
    // Old pointers must be gone before loading, because a failure partway passes the whole slot to
    // release_font.
    for (int c = 0; c < 256; c++) font->glyph[c] = NULL;
    font->loaded = 0;

    uint32_t largest = 0;
    int64_t missing = 0;
    bool ok = true;
    for (int c = 0; c < FNT_GLYPH_COUNT && ok; c++) {
        const uint8_t* e = header + FNT_GLYPHS_OFFSET + c * FNT_GLYPH_ENTRY_SIZE;
        int32_t w = le_i32(e), h = le_i32(e + 4), yo = le_i32(e + 8), off = le_i32(e + 12);
        font->width[c] = 0;
        font->y_offset[c] = 0;
        // An entry with no size or no offset is an unused character, and it keeps width 0.
        if (w == 0 || h == 0 || off == 0) continue;
        // A glyph whose pixels start outside the file is no glyph.
        if (w < 1 || w > MAX_GLYPH_SIDE || h < 1 || h > MAX_GLYPH_SIDE || off < 0 ||
            off >= file_size || yo < -MAX_GLYPH_Y_OFFSET || yo > MAX_GLYPH_Y_OFFSET)
            continue;
        // How many pixels lie past the end of the file: an offset of 1000 with a 10 by 10 glyph in
        // a file of 1050 bytes gives 50.
        int64_t beyond = (int64_t)off + (int64_t)w * h - file_size;
        if (beyond > 0) {
            if (missing + beyond > MAX_MISSING_GLYPH_PIXELS) continue;
            missing += beyond;
        }
        font->width[c] = w;
        if ((uint32_t)w > largest) largest = (uint32_t)w;
        BITMAP* g = NULL;
        // A failed seek or allocation ends the loop and fails the whole font, unlike a bad table
        // entry, which only loses its own character.
        ok = fseek(f, off, SEEK_SET) == 0 && (g = create_bitmap_ex(8, w, h)) != NULL;
        for (int y = 0; ok && y < h; y++) {
            size_t got = fread(g->line[y], 1, (size_t)w, f);
            if (got < (size_t)w) {  // cut short: the rest is index 0, transparent
                // The inner loop clears the remaining rows and leaves y at h, so the outer loop
                // ends as well.
                memset(g->line[y] + got, 0, (size_t)w - got);
                while (++y < h) memset(g->line[y], 0, (size_t)w);
            }
        }
        // Above 8 bits the pixels are converted with the font's palette in force. At 8 bits with a
        // locked palette they are remapped from the font's colours instead. With an unlocked one
        // they stay as read, since the font's palette was made current above.
        if (ok && current_depth > 8) {
            set_palette_rgb3(palette);
            ok = convert_to_screen_depth(&g) != 0;
        } else if (ok && current_depth == 8 && palette_locked) {
            remap_to_palette(&g, palette);
        }
        if (ok) {
            font->glyph[c] = g;
            font->y_offset[c] = yo;
        } else if (g) {
            destroy_bitmap(g);
        }
    }
    fclose(f);
    if (!ok) {
        release_font(font);
        // Only a reused slot goes back on the stack. A fresh one still lies beyond font_count and
        // is offered again by the next load.
        if (reused) push_free_id(&resources.free_font_ids, id - 1);
        return 0;
    }
    // A space advances by half the widest glyph, rounded down: 17 gives 8. This replaces any width
    // the file gave for character 32.
    font->width[32] = (int)(largest >> 1);
    font->loaded = 1;
    if (id == resources.font_count + 1) resources.font_count++;
    return id;
}

void unload_fnt(int id) {
    // Testing loaded keeps a second unload from pushing the same slot twice, which would hand it
    // to two fonts.
    if (id < 1 || id > MAX_FONTS || !resources.fonts[id - 1].loaded) return;
    release_font(&resources.fonts[id - 1]);
    push_free_id(&resources.free_font_ids, id - 1);
}

// ---------------------------------------------------------------- measuring, drawing

void measure_text(int font, const char* text, int spacing, int* w, int* h) {
    if (!w || !h) return;
    *w = *h = 0;
    if (!text || font > MAX_FONTS) return;
    // The built-in font is counted as 8 by 8 pixels a character, and spacing has no effect on it.
    if (font <= 0) {
        *w = clamp_int(8 * (int64_t)strlen(text));
        *h = 8;
        return;
    }
    const CFONT* f = &resources.fonts[font - 1];
    int64_t width = 0, height = 0;
    // The height is the lowest glyph bottom, y offset included. Spacing follows every character,
    // the last one too: two glyphs of width 10 with spacing 2 measure 24.
    for (const unsigned char* s = (const unsigned char*)text; *s; s++) {
        if (f->glyph[*s]) {
            width += f->glyph[*s]->w;
            int64_t bottom = (int64_t)f->y_offset[*s] + f->glyph[*s]->h;
            if (bottom > height) height = bottom;
        }
        if (*s == ' ') width += f->width[32];
        width += spacing;
    }
    *w = clamp_int(width);
    *h = clamp_int(height);
}

void measure_text_simple(int font, const char* text, int* w, int* h) {
    measure_text(font, text, 0, w, h);
}

void draw_text(BITMAP* dest, int font, int x, int y, int align, int spacing, int region,
               const void* value, int kind) {
    if (font < 0 || font > MAX_FONTS || !value || !dest) return;
    if (font > 0 && !resources.fonts[font - 1].loaded) return;
    if (kind != TEXT_INT && kind != TEXT_STRING && kind != TEXT_FLOAT) return;
    char buf[TEXT_FORMAT_SIZE];
    const char* text = text_of(value, kind, buf);

    // Alignments 0 to 8 form a grid of three columns and three rows, and (x, y) is the matching
    // point of the text box. Alignment 5 is right and middle: a 40 by 10 text at (100, 100) starts
    // at (60, 95).
    if (align != 0) {
        int w, h;
        measure_text(font, text, spacing, &w, &h);
        if (align >= 3 && align <= 5) y -= h / 2;
        if (align >= 6 && align <= 8) y -= h;
        if (align == 1 || align == 4 || align == 7) x -= w / 2;
        if (align == 2 || align == 5 || align == 8) x -= w;
    }

    clip_to_region(dest, region);

    if (font == 0) {
        // The parameter hides Allegro's global font, hence the :: prefix. Background -1 leaves the
        // pixels around the letters untouched.
        textout_ex(dest, ::font, text, x, y, text_color, -1);
        return;
    }
    const CFONT* f = &resources.fonts[font - 1];
    // The pen is 64 bits wide so that a long string cannot overflow it.
    int64_t pen = x;
    for (const unsigned char* s = (const unsigned char*)text; *s; s++) {
        BITMAP* g = f->glyph[*s];
        if (g) {
            // A glyph of an unsuitable depth is left out, but the pen still moves on, so the
            // others keep their places.
            if (drawable_on(g, dest)) draw_sprite(dest, g, clamp_int(pen), y + f->y_offset[*s]);
            pen += g->w;
        }
        if (*s == ' ') pen += f->width[32];
        pen += spacing;
    }
}

void draw_text_simple(BITMAP* dest, int font, int x, int y, int align, const void* value,
                      int kind) {
    draw_text(dest, font, x, y, align, 0, 0, value, kind);
}

// ---------------------------------------------------------------- text items

int add_text(int font, int x, int y, int align, const char* text) {
    return add_item(font, x, y, align, text, TEXT_STRING);
}
int add_int_text(int font, int x, int y, int align, const int* value) {
    return add_item(font, x, y, align, value, TEXT_INT);
}
int add_float_text(int font, int x, int y, int align, const float* value) {
    return add_item(font, x, y, align, value, TEXT_FLOAT);
}

void remove_text(int id) {
    // An id of 0 or less removes every item.
    if (text_item_count == 0 || id > MAX_TEXT_ITEMS) return;
    if (id <= 0) {
        for (int i = 0; i < MAX_TEXT_ITEMS; i++) text_items[i].active = 0;
        text_item_count = 0;
        return;
    }
    // The count drops past all inactive items at the end. With three items, removing 2 leaves the
    // count at 3, and removing 3 then brings it to 1. The id of a removed item is therefore given
    // out again only after all later ones are gone.
    text_items[id - 1].active = 0;
    while (text_item_count > 0 && !text_items[text_item_count - 1].active) text_item_count--;
}

void get_text_position(int id, int* x, int* y) {
    CTEXTITEM* t = item_of(id);
    if (!t) return;
    if (x) *x = t->x;
    if (y) *y = t->y;
}

void set_text_position(int id, int x, int y) {
    if (CTEXTITEM* t = item_of(id)) {
        t->x = x;
        t->y = y;
    }
}

void set_text_spacing(int id, int spacing) {
    if (CTEXTITEM* t = item_of(id)) t->spacing = spacing;
}

void set_text_region(int id, int region) {
    if (CTEXTITEM* t = item_of(id)) t->region = (uint8_t)region;
}

void draw_text_layer(int* pending) {
    // Items are drawn in table order, so a later one covers an earlier one.
    for (int i = 0; i < text_item_count; i++) {
        const CTEXTITEM& t = text_items[i];
        if (t.active)
            draw_text(back_buffer, t.font, t.x, t.y, t.align, t.spacing, t.region, t.value, t.kind);
    }
    if (pending) *pending = 0;
}

int render_text_graphic(int font, const char* text, int align, int spacing) {
    if (!text_layer_hook) text_layer_hook = draw_text_layer;
    if (!text) return 0;
    int w, h;
    measure_text(font, text, spacing, &w, &h);
    // The alignment sets the graphic's centre instead of shifting the text, which is drawn at (0,
    // 0) with alignment 0. For alignment 4 and a width of 41, cx is 20.
    int cx = 0, cy = 0;
    if (align == 1 || align == 4 || align == 7) cx = w / 2;
    if (align == 2 || align == 5 || align == 8) cx = w - 1;  // the centre must lie inside
    if (align >= 3 && align <= 5) cy = h / 2;
    if (align >= 6 && align <= 8) cy = h - 1;
    int code = create_graphic(w, h, cx, cy, mask_color);
    if (code == 0) return 0;
    // Collection 0 reaches only system graphics, through codes from SYSTEM_CODE_BASE up.
    BITMAP* bmp = graphic_bitmap(0, code);
    if (!bmp) return 0;
    draw_text(bmp, font, 0, 0, 0, spacing, -1, text, TEXT_STRING);
    return code;
}

int render_text_graphic_simple(int font, const char* text, int align) {
    return render_text_graphic(font, text, align, 0);
}
