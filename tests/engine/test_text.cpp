// Fonts and text items: the built-in font, FNT files written here with the
// shared layout, measuring, every alignment, text items and rendering.
#include <float.h>

#include <map>
#include <random>

#include "media_test_util.h"

namespace {

// Checks the text engine by what it leaves in bitmaps and in its global tables. Font files are
// built in memory with known glyph sizes and colours, written to a temporary file and loaded, so
// the expected widths, positions and pixels can be worked out by hand. The fixture supplies a
// blank 200 x 100 canvas and empties the text item list first, because items, regions, fonts and
// the text colour are global. Damaged fonts are made by overwriting table entries or cutting the
// bytes before the file is written.
struct Glyph {
    int w, h, y_offset;
    uint8_t index;  // every pixel; 0 is transparent
};

// An FNT file with the given glyphs after the header; raw entries can be
// overwritten by the caller.
Bytes build_fnt(const std::map<int, Glyph>& glyphs, const uint8_t* palette = NULL) {
    Bytes out(FNT_HEADER_SIZE, 0);
    memcpy(out.data(), FNT_MAGIC, FNT_MAGIC_SIZE);
    if (palette) memcpy(out.data() + FNT_PALETTE_OFFSET, palette, FNT_PALETTE_SIZE);
    for (const auto& [c, g] : glyphs) {
        // c must index an entry inside the header. The pointer is used up before the insert below,
        // which may move the buffer and leave it dangling.
        uint8_t* e = out.data() + FNT_GLYPHS_OFFSET + c * FNT_GLYPH_ENTRY_SIZE;
        put_le_u32(e, (uint32_t)g.w);
        put_le_u32(e + 4, (uint32_t)g.h);
        put_le_u32(e + 8, (uint32_t)g.y_offset);
        // The current end of the file is where this glyph's pixels will go. The map runs in
        // character order, so a 4 x 6 'A' starts at FNT_HEADER_SIZE and a following 'B' 24 bytes
        // later.
        put_le_u32(e + 12, (uint32_t)out.size());
        out.insert(out.end(), (size_t)g.w * g.h, g.index);
    }
    return out;
}

// Gives the table entry of c for overwriting: width at byte 0, height at 4, y offset at 8 and
// pixel offset at 12, each 32 bits little-endian. The pointer holds only until fnt is resized.
uint8_t* entry(Bytes& fnt, int c) {
    return fnt.data() + FNT_GLYPHS_OFFSET + c * FNT_GLYPH_ENTRY_SIZE;
}

// Palette: index 1 red, 2 green, 3 blue.
void rgb_palette(uint8_t* pal) {
    memset(pal, 0, FNT_PALETTE_SIZE);
    // Three bytes per colour: index 1 has its red at 1 * 3 + 0 = 3, index 2 its green at 2 * 3 + 1
    // = 7 and index 3 its blue at 3 * 3 + 2 = 11. The level 63 is the full one and is expected as
    // 255 after loading.
    pal[3] = 63;
    pal[7] = 63;
    pal[11] = 63;
}

// Bounding box of the pixels that differ from the background colour.
struct Box {
    // Starts inside out, so the first pixel found replaces all four bounds, and x1 stays -1 when
    // there is none. Bounds are inclusive: a text 7 wide at x 50 gives 50 and 56.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};
Box drawn_box(BITMAP* b, int background) {
    Box r;
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++)
            if (getpixel(b, x, y) != background) {
                r.x0 = std::min(r.x0, x);
                r.y0 = std::min(r.y0, y);
                r.x1 = std::max(r.x1, x);
                r.y1 = std::max(r.y1, y);
            }
    return r;
}

// Turns a rectangle into lines of text, so a failed comparison shows the shapes. Only pixels of
// value 0 count as blank, and colours are lost.
std::string picture(BITMAP* b, int x0, int y0, int w, int h) {
    std::string s;
    for (int y = y0; y < y0 + h; y++) {
        for (int x = x0; x < x0 + w; x++) s += getpixel(b, x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

class TextTest : public MediaTest {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        remove_text(-1);
        text_item_count = 0;
        text_color = makecol16(255, 255, 255);
        for (int i = 0; i < MAX_REGIONS; i++) resources.regions[i] = CREGION{0, 0, 1024, 768};
        canvas = create_bitmap(200, 100);
        clear_bitmap(canvas);
    }
    void TearDown() override {
        destroy_bitmap(canvas);
        // A test may have made the canvas the back buffer; the pointer is cleared before the base
        // class cleans up, as the bitmap is already gone.
        if (back_buffer == canvas) back_buffer = NULL;
        MediaTest::TearDown();
    }
    // A font whose 'A' is 4 x 6 red at y offset 2 and 'B' 3 x 8 green, and
    // whose widest glyph ('W', 10 wide) makes a space 5 wide.
    int load_test_font(std::map<int, Glyph> extra = {}) {
        uint8_t pal[FNT_PALETTE_SIZE];
        rgb_palette(pal);
        std::map<int, Glyph> g = {{'A', {4, 6, 2, 1}}, {'B', {3, 8, 0, 2}}, {'W', {10, 1, 0, 3}}};
        for (auto& kv : extra) g[kv.first] = kv.second;
        font_file.reset(new TempFile(build_fnt(g, pal), "font.fnt"));
        return load_fnt(font_file->path());
    }
    BITMAP* canvas;
    std::unique_ptr<TempFile> font_file;
};

TEST_F(TextTest, BuiltInFontDrawsTheInvertedQuestionMarkAsPlainAscii) {
    // In this format each byte is one character, whereas a lone 0xBF is not valid UTF-8. The
    // setting is global, so the test ends by putting UTF-8 back.
    set_uformat(U_ASCII);
    clear_bitmap(canvas);
    draw_text_simple(canvas, 0, 0, 0, 0, "\xBF", TEXT_STRING);
    EXPECT_EQ(picture(canvas, 0, 0, 8, 8),
              "..##....\n"
              "........\n"
              "..##....\n"
              ".##.....\n"
              "##......\n"
              "##..##..\n"
              ".####...\n"
              "........\n");
    int w, h;
    measure_text(0, "- \xBF MODO -", 0, &w, &h);
    EXPECT_EQ(w, 80);
    set_uformat(U_UTF8);
}

TEST_F(TextTest, MeasuringWithTheBuiltInAndALoadedFont) {
    int w = -1, h = -1;
    measure_text(0, "abc", 5, &w, &h);
    EXPECT_EQ(w, 24);  // no spacing with the built-in font
    EXPECT_EQ(h, 8);
    // An id below 0 measures like the built-in font, 2 * 8 = 16, while 101, past the last font id,
    // gives 0.
    measure_text(-3, "ab", 0, &w, &h);
    EXPECT_EQ(w, 16);
    measure_text(0, NULL, 0, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    measure_text(101, "abc", 0, &w, &h);
    EXPECT_EQ(w, 0);

    // The underscore's bottom lies at 9 + 1 = 10, below the 8 of 'A' (2 + 6) and of 'B' (0 + 8).
    int f = load_test_font({{'_', {2, 1, 9, 1}}});
    ASSERT_EQ(f, 1);
    struct Case {
        const char* text;
        int spacing, w, h;
    } cases[] = {
        {"AB", 0, 7, 8},
        {"AB", 2, 11, 8},              // spacing after the last character too
        {"A B", 1, 4 + 5 + 3 + 3, 8},  // a space without a glyph: half the widest
        {"A~B", 1, 4 + 3 + 3, 8},      // no glyph: spacing only
        {"A_", 0, 6, 10},              // the lowest glyph bottom sets the height
        {"", 4, 0, 0},
    };
    for (const Case& c : cases) {
        measure_text(f, c.text, c.spacing, &w, &h);
        EXPECT_EQ(w, c.w) << c.text << " spacing " << c.spacing;
        EXPECT_EQ(h, c.h) << c.text << " spacing " << c.spacing;
    }
}

TEST_F(TextTest, ASpaceWithItsOwnGlyphAdvancesByBoth) {
    // 'W' is 10 wide, so a space adds 10 / 2 = 5 on top of its glyph's 2. With spacing 3 after
    // three characters the total is 4 + 7 + 3 + 9 = 23.
    int f = load_test_font({{' ', {2, 1, 0, 0}}});
    int w, h;
    measure_text(f, "A B", 3, &w, &h);
    EXPECT_EQ(w, 4 + (2 + 5) + 3 + 3 * 3);
}

TEST_F(TextTest, EveryAlignmentPlacesTheTextBox) {
    int f = load_test_font();
    ASSERT_EQ(f, 1);
    // "AB" is 7 x 8; its drawn pixels fill that box exactly.
    for (int align = 0; align <= 10; align++) {
        clear_bitmap(canvas);
        draw_text(canvas, f, 50, 40, align, 0, 0, "AB", TEXT_STRING);
        int a = align <= 8 ? align : 0;
        // The remainder by 3 picks the column (left, centre, right) and the quotient the row (top,
        // middle, bottom). Halves round down: for align 4 the 7 x 8 box moves by 3 and 4, from
        // (50, 40) to (47, 36). Values past 8 act as 0.
        int left = 50 - (a % 3 == 1 ? 3 : a % 3 == 2 ? 7 : 0);
        int top = 40 - (a / 3 == 1 ? 4 : a / 3 == 2 ? 8 : 0);
        Box b = drawn_box(canvas, 0);
        EXPECT_EQ(b.x0, left) << "align " << align;
        EXPECT_EQ(b.y0, top) << "align " << align;
        EXPECT_EQ(b.x1, left + 6) << "align " << align;
        EXPECT_EQ(b.y1, top + 7) << "align " << align;
    }
    // The glyphs keep their colours and offsets; index 0 stays transparent.
    clear_to_color(canvas, makecol16(9, 9, 9));
    draw_text(canvas, f, 10, 10, 0, 0, 0, "AB", TEXT_STRING);
    EXPECT_EQ(getpixel(canvas, 10, 11), makecol16(9, 9, 9));  // above 'A' (offset 2)
    EXPECT_EQ(getpixel(canvas, 10, 12), makecol16(255, 0, 0));
    EXPECT_EQ(getpixel(canvas, 14, 10), makecol16(0, 255, 0));

    // The built-in font: align 4 and 8 draw exactly what align 0 draws at the
    // box's top-left corner (32 x 8 for four characters).
    BITMAP* ref = create_bitmap(200, 100);
    for (int a : {4, 8}) {
        clear_bitmap(canvas);
        clear_bitmap(ref);
        draw_text(canvas, 0, 100, 50, a, 0, 0, "MW#4", TEXT_STRING);
        // Align 4 takes off half the box, 16 and 4, giving (84, 46); align 8 takes off all of it,
        // 32 and 8, giving (68, 42).
        draw_text(ref, 0, a == 4 ? 84 : 68, a == 4 ? 46 : 42, 0, 0, 0, "MW#4", TEXT_STRING);
        EXPECT_EQ(picture(canvas, 0, 0, 200, 100), picture(ref, 0, 0, 200, 100)) << "align " << a;
        // Two blank bitmaps would also compare equal.
        EXPECT_FALSE(drawn_box(canvas, 0).empty());
    }
    destroy_bitmap(ref);
}

TEST_F(TextTest, DrawingIsClippedToItsRegion) {
    int f = load_test_font();
    resources.regions[3] = CREGION{0, 0, 52, 99};
    draw_text(canvas, f, 50, 10, 0, 0, 3, "AB", TEXT_STRING);
    Box b = drawn_box(canvas, 0);
    EXPECT_EQ(b.x0, 50);
    EXPECT_EQ(b.x1, 52);  // right edge included
    // A region outside 0..32 is the whole bitmap.
    clear_bitmap(canvas);
    draw_text(canvas, f, 190, 10, 0, 0, 200, "AB", TEXT_STRING);
    EXPECT_EQ(drawn_box(canvas, 0).x1, 196);
}

TEST_F(TextTest, NothingIsDrawnForBadArguments) {
    int f = load_test_font();
    draw_text(canvas, 2, 0, 0, 0, 0, 0, "AB", TEXT_STRING);  // not loaded
    draw_text(canvas, -1, 0, 0, 0, 0, 0, "AB", TEXT_STRING);
    draw_text(canvas, 101, 0, 0, 0, 0, 0, "AB", TEXT_STRING);
    draw_text(canvas, f, 0, 0, 0, 0, 0, NULL, TEXT_STRING);
    draw_text(canvas, f, 0, 0, 0, 0, 0, "AB", 3);
    draw_text(NULL, f, 0, 0, 0, 0, 0, "AB", TEXT_STRING);
    EXPECT_TRUE(drawn_box(canvas, 0).empty());
    // The id was good until now, so this shows that an unloaded font stops drawing and does not
    // fall back to the built-in one.
    unload_fnt(f);
    draw_text(canvas, f, 0, 0, 0, 0, 0, "AB", TEXT_STRING);
    EXPECT_TRUE(drawn_box(canvas, 0).empty());
}

TEST_F(TextTest, NumbersAreFormattedFromTheirCurrentValue) {
    struct Case {
        int kind;
        const void* value;
        const char* shown;
    };
    int i = -42;
    float fl = 3.14159f, big = FLT_MAX, neg = -FLT_MAX;
    // FLT_MAX has 39 digits before the point, so with sign, point and two decimals the text takes
    // 43 characters. They fit the 64 bytes, and their 43 * 8 = 344 pixels fit the 500-wide
    // bitmaps.
    static char max_text[64], neg_text[64];
    snprintf(max_text, sizeof max_text, "%.2f", (double)FLT_MAX);
    snprintf(neg_text, sizeof neg_text, "%.2f", (double)-FLT_MAX);
    Case cases[] = {{TEXT_INT, &i, "-42"},
                    {TEXT_FLOAT, &fl, "3.14"},
                    {TEXT_FLOAT, &big, max_text},
                    {TEXT_FLOAT, &neg, neg_text}};
    BITMAP* other = create_bitmap(500, 10);
    BITMAP* wide = create_bitmap(500, 10);
    for (const Case& c : cases) {
        clear_bitmap(wide);
        clear_bitmap(other);
        draw_text(wide, 0, 0, 0, 0, 0, 0, c.value, c.kind);
        draw_text(other, 0, 0, 0, 0, 0, 0, c.shown, TEXT_STRING);
        for (int x = 0; x < 500; x++)
            for (int y = 0; y < 8; y++)
                ASSERT_EQ(getpixel(wide, x, y), getpixel(other, x, y)) << c.shown;
    }
    destroy_bitmap(other);
    destroy_bitmap(wide);
}

TEST_F(TextTest, TextItemsShowTheirValueEveryFrame) {
    back_buffer = canvas;
    text_layer_hook = NULL;
    int value = 7;
    int id = add_int_text(0, 0, 0, 0, &value);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(text_layer_hook, &draw_text_layer);
    int pending = 1;
    draw_text_layer(&pending);
    EXPECT_EQ(pending, 0);
    std::string seven = picture(canvas, 0, 0, 8, 8);
    // The item holds the address and not the number, so the new value shows without touching the
    // item. The canvas is cleared so that the old 7 cannot make the pictures differ.
    value = 1;
    clear_bitmap(canvas);
    draw_text_layer(&pending);
    EXPECT_NE(picture(canvas, 0, 0, 8, 8), seven);

    // Position, spacing and region setters act on the item.
    set_text_position(id, 30, 20);
    int x = 0, y = 0;
    get_text_position(id, &x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 20);
    // The item now starts at (30, 20), outside this corner, so nothing may appear; at its old
    // place (0, 0) it would still show.
    resources.regions[2] = CREGION{0, 0, 10, 10};
    set_text_region(id, 2);
    clear_bitmap(canvas);
    draw_text_layer(&pending);
    EXPECT_TRUE(drawn_box(canvas, 0).empty());
    // 511 keeps its low eight bits, 255. Ids count from 1, so the item with id 1 is text_items[0].
    set_text_region(id, 255 + 256);  // stored as a byte: the whole bitmap
    EXPECT_EQ(text_items[0].region, 255);
    // Ids run from 1 to 1024; for one outside that range x and y are left as they were, so x still
    // holds 30.
    get_text_position(0, &x, &y);
    get_text_position(1025, &x, &y);
    EXPECT_EQ(x, 30);
}

TEST_F(TextTest, ItemIdsShrinkOnlyFromTheTop) {
    static const char s[] = "x";
    EXPECT_EQ(add_text(0, 0, 0, 0, s), 1);
    EXPECT_EQ(add_text(0, 0, 0, 0, s), 2);
    EXPECT_EQ(add_text(0, 0, 0, 0, s), 3);
    // Item 3 is still in use, so the count stays 3. Removing 3 then drops the count past the free
    // slot 2 as well, to 1, and the next id is 2 again.
    remove_text(2);
    EXPECT_EQ(text_item_count, 3);
    remove_text(3);
    EXPECT_EQ(text_item_count, 1);
    EXPECT_EQ(add_text(0, 0, 0, 0, s), 2);
    remove_text(-1);
    EXPECT_EQ(text_item_count, 0);
    EXPECT_EQ(text_items[0].active, 0);
    EXPECT_EQ(add_text(0, 0, 0, 0, NULL), 0);
    EXPECT_EQ(add_int_text(0, 0, 0, 0, NULL), 0);
    for (int i = 1; i <= MAX_TEXT_ITEMS; i++) ASSERT_EQ(add_text(0, 0, 0, 0, s), i);
    EXPECT_EQ(add_text(0, 0, 0, 0, s), 0);  // the 1025th
    remove_text(1025);
    EXPECT_EQ(text_item_count, MAX_TEXT_ITEMS);
    // 0 clears the whole list, as -1 does, while 1025 is ignored.
    remove_text(0);
    EXPECT_EQ(text_item_count, 0);
}

TEST_F(TextTest, RenderedTextIsARunTimeGraphicCentredByItsAlign) {
    struct Case {
        int align, cx, cy;
    } cases[] = {{0, 0, 0}, {1, 8, 0}, {2, 15, 0}, {4, 8, 4}, {5, 15, 4}, {8, 15, 7}, {9, 0, 0}};
    int expected_code = SYSTEM_CODE_BASE;
    for (const Case& c : cases) {
        int code = render_text_graphic_simple(0, "hi", c.align);
        ASSERT_EQ(code, expected_code++) << "align " << c.align;
        CGRAPHIC* g = find_graphic(&resources, 0, code);
        ASSERT_TRUE(g && g->bitmap);
        EXPECT_EQ(g->bitmap->w, 16);
        EXPECT_EQ(g->bitmap->h, 8);
        ASSERT_EQ(g->point_count, 1);
        // Point 0 holds the centre. "hi" is 16 x 8: a middle is 16 / 2 = 8 or 8 / 2 = 4, while a
        // right or bottom edge is the last pixel, 15 or 7. Align 9 acts as 0.
        EXPECT_EQ(g->points[0], c.cx) << "align " << c.align;
        EXPECT_EQ(g->points[1], c.cy) << "align " << c.align;
        Box b = drawn_box(g->bitmap, MASK_COLOR_16);
        EXPECT_FALSE(b.empty());
    }
    int f = load_test_font();
    int code = render_text_graphic(f, "AB", 0, 1);
    BITMAP* b = graphic_bitmap(0, code);
    ASSERT_TRUE(b);
    // Spacing 1 follows both letters: 4 + 1 + 3 + 1 = 9, and 'B' starts at column 5.
    EXPECT_EQ(b->w, 9);
    EXPECT_EQ(getpixel(b, 0, 0), MASK_COLOR_16);  // above 'A'
    EXPECT_EQ(getpixel(b, 5, 0), makecol16(0, 255, 0));
    EXPECT_EQ(render_text_graphic(0, NULL, 0, 0), 0);
    EXPECT_EQ(render_text_graphic(0, "", 0, 0), 0);
}

TEST_F(TextTest, FontIdsAndUnloading) {
    EXPECT_EQ(load_test_font(), 1);
    EXPECT_EQ(load_test_font(), 2);
    EXPECT_EQ(load_test_font(), 3);
    unload_fnt(2);
    EXPECT_EQ(resources.fonts[1].loaded, 0);
    EXPECT_EQ(resources.fonts[1].glyph['A'], (BITMAP*)NULL);
    unload_fnt(2);  // not loaded: ignored, the id is not pushed twice
    unload_fnt(0);
    unload_fnt(101);
    EXPECT_EQ(resources.free_font_ids.top, 1);
    // The freed id is used before a new one, so the next two loads give 2 and then 4.
    EXPECT_EQ(load_test_font(), 2);
    EXPECT_EQ(load_test_font(), 4);
    // Jumps near the limit without loading 95 more fonts: 100 is the last id, and the load after
    // it fails with 0.
    resources.font_count = 99;
    EXPECT_EQ(load_test_font(), 100);
    EXPECT_EQ(load_test_font(), 0);
    EXPECT_EQ(load_fnt(NULL), 0);
    EXPECT_EQ(load_fnt("/nonexistent.fnt"), 0);
}

TEST_F(TextTest, GlyphEntriesThatDoNotFitTheFile) {
    uint8_t pal[FNT_PALETTE_SIZE];
    rgb_palette(pal);
    Bytes fnt = build_fnt({{'A', {4, 6, 2, 1}},
                           {'B', {3, 8, 0, 2}},
                           {'C', {2, 2, 0, 1}},
                           {'D', {2, 2, 0, 1}},
                           {'E', {2, 2, 0, 1}},
                           {'F', {2, 2, 0, 1}},
                           {'G', {2, 2, 0, 1}},
                           {'H', {2, 2, 0, 1}},
                           {'I', {2, 2, 0, 1}}},
                          pal);
    // The last bytes of the file are the pixels of 'I', index 1, so an entry moved to size - 3
    // finds three red pixels and lacks its fourth.
    uint32_t size = (uint32_t)fnt.size();
    put_le_u32(entry(fnt, 'C'), 0xFFFFFF00);       // negative width: would be "widest"
    put_le_u32(entry(fnt, 'D') + 4, 0x7FFFFFFF);   // huge height
    put_le_u32(entry(fnt, 'E') + 12, size - 3);    // pixels run past the end: kept
    put_le_u32(entry(fnt, 'F') + 12, 0x80000000);  // negative offset
    // 65536 * 65536 is 2 to the power 32, which becomes 0 in 32 bits, so a size check on the
    // wrapped product would let it through.
    put_le_u32(entry(fnt, 'G'), 0x10000);          // w x h wraps in 32 bits
    put_le_u32(entry(fnt, 'G') + 4, 0x10000);
    put_le_u32(entry(fnt, 'H') + 8, 0x7FFFFFF0);  // placed far off the line
    put_le_u32(entry(fnt, 'I') + 12, size);       // pixels start at the end
    TempFile f(fnt);
    int id = load_fnt(f.path());
    ASSERT_EQ(id, 1);
    const CFONT& font = resources.fonts[0];
    EXPECT_TRUE(font.glyph['A'] && font.glyph['B']);
    for (int c = 'C'; c <= 'I'; c++) {
        if (c == 'E') continue;
        EXPECT_EQ(font.glyph[c], (BITMAP*)NULL) << (char)c;
    }
    EXPECT_EQ(font.width[' '], 2);  // half of 'A', the widest accepted glyph
    // The three pixels the file holds, and a transparent one after them.
    BITMAP* e = font.glyph['E'];
    ASSERT_TRUE(e);
    int red = makecol16(255, 0, 0);
    EXPECT_EQ(getpixel(e, 0, 0), red);
    EXPECT_EQ(getpixel(e, 1, 0), red);
    EXPECT_EQ(getpixel(e, 0, 1), red);
    EXPECT_EQ(getpixel(e, 1, 1), MASK_COLOR_16);
}

TEST_F(TextTest, EveryTruncationOfAFontFile) {
    uint8_t pal[FNT_PALETTE_SIZE];
    rgb_palette(pal);
    Bytes full = build_fnt({{'A', {4, 6, 2, 1}}, {'B', {3, 8, 0, 2}}}, pal);
    TempFile f(full);
    struct {
        int c, w, h;
        // File offset of the first pixel; 'A' takes 4 * 6 = 24 bytes, so 'B' begins 24 after it.
        size_t start;
        int colour;
    } glyphs[] = {{'A', 4, 6, FNT_HEADER_SIZE, makecol16(255, 0, 0)},
                  {'B', 3, 8, FNT_HEADER_SIZE + 24, makecol16(0, 255, 0)}};
    for (size_t len = 0; len <= full.size(); len++) {
        SCOPED_TRACE("cut at " + std::to_string(len));
        // Each round starts without fonts, so a load that works gives id 1.
        reset_registry();
        f.write(Bytes(full.begin(), full.begin() + len));
        int id = load_fnt(f.path());
        if (len < FNT_HEADER_SIZE) {
            ASSERT_EQ(id, 0);
            EXPECT_EQ(resources.font_count, 0);
            continue;
        }
        ASSERT_EQ(id, 1);
        // A glyph whose pixels begin in the file is kept; what the file
        // does not hold of it is transparent.
        for (const auto& g : glyphs) {
            BITMAP* b = resources.fonts[0].glyph[g.c];
            // With len equal to start not one pixel is there and the glyph is dropped; one byte
            // more keeps it. Cut at FNT_HEADER_SIZE + 25, 'A' is whole and 'B' has one green
            // pixel.
            ASSERT_EQ(b != NULL, len > g.start) << (char)g.c;
            if (!b) continue;
            for (int y = 0; y < g.h; y++)
                for (int x = 0; x < g.w; x++) {
                    bool there = g.start + (size_t)(y * g.w + x) < len;
                    ASSERT_EQ(getpixel(b, x, y), there ? g.colour : MASK_COLOR_16)
                        << (char)g.c << " " << x << "," << y;
                }
        }
    }
    Bytes bad = full;
    bad[4] = '\n';
    f.write(bad);
    EXPECT_EQ(load_fnt(f.path()), 0);
}

TEST_F(TextTest, GlyphsCutShortMakeUpAtMostOneLargestGlyph) {
    // Two glyphs of the largest size that both start at the last byte: a
    // file cut once cuts one glyph, so only the first is made up.
    uint8_t pal[FNT_PALETTE_SIZE];
    rgb_palette(pal);
    Bytes fnt = build_fnt({{'A', {2, 2, 0, 1}}, {'X', {1, 1, 0, 2}}, {'Y', {1, 1, 0, 2}}}, pal);
    // The last byte is the single pixel of 'Y', index 2, so 'X' gets one green pixel and the rest
    // of its 4096 * 4096 must be filled in as transparent.
    uint32_t last = (uint32_t)fnt.size() - 1;
    for (int c : {'X', 'Y'}) {
        put_le_u32(entry(fnt, c), 4096);
        put_le_u32(entry(fnt, c) + 4, 4096);
        put_le_u32(entry(fnt, c) + 12, last);
    }
    TempFile f(fnt);
    ASSERT_EQ(load_fnt(f.path()), 1);
    const CFONT& font = resources.fonts[0];
    ASSERT_TRUE(font.glyph['A']);
    BITMAP* x = font.glyph['X'];
    ASSERT_TRUE(x);
    EXPECT_EQ(x->w, 4096);
    EXPECT_EQ(getpixel(x, 0, 0), makecol16(0, 255, 0));
    EXPECT_EQ(getpixel(x, 1, 0), MASK_COLOR_16);
    EXPECT_EQ(getpixel(x, 4095, 4095), MASK_COLOR_16);
    EXPECT_EQ(font.glyph['Y'], (BITMAP*)NULL);
    EXPECT_EQ(font.width[' '], 2048);
}

TEST_F(TextTest, RandomDamageToAFontNeverCrashes) {
    uint8_t pal[FNT_PALETTE_SIZE];
    rgb_palette(pal);
    Bytes good = build_fnt({{'A', {4, 6, 2, 1}}, {'B', {3, 8, 0, 2}}, {' ', {2, 2, 0, 3}}}, pal);
    std::mt19937 rng(99);
    TempFile f(good);
    for (int round = 0; round < 300; round++) {
        reset_registry();
        Bytes bad = good;
        // The bound is drawn again before each pass; k = 0 always gets in and k = 6 never does, so
        // between 1 and 6 bytes are written.
        for (int k = 0; k < 1 + (int)(rng() % 6); k++) {
            // Mostly the glyph table of the three glyphs.
            size_t at = rng() % 2
                            ? FNT_GLYPHS_OFFSET + ' ' * FNT_GLYPH_ENTRY_SIZE + rng() % (34 * 16)
                            : rng() % bad.size();
            bad[at % bad.size()] = (uint8_t)rng();
        }
        f.write(bad);
        int id = load_fnt(f.path());
        // Refusing a damaged file is a valid result. A font that loads is measured, drawn and
        // unloaded, so that odd sizes and offsets reach all three steps; their results are not
        // checked.
        if (id == 0) continue;
        int w, h;
        measure_text(id, "AB A", 1, &w, &h);
        draw_text(canvas, id, 20, 20, 4, 1, 0, "AB A", TEXT_STRING);
        unload_fnt(id);
    }
}

}  // namespace
