// Graphic collections: file kinds, round trips through files written with
// the shared layout, ids, and damaged files of every kind.
#include <algorithm>
#include <random>

#include "media_test_util.h"

namespace {

class FpgTest : public MediaTest {};

// Pixels of a bitmap that are not transparent.
int drawn_pixels(BITMAP* b) {
    // The mask colour is asked of the bitmap itself, so the count holds at whatever depth the
    // loader made it.
    int n = 0;
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++) n += getpixel(b, x, y) != bitmap_mask_color(b);
    return n;
}

// Reads the slot directly, without the checks on which codes can be named, so a test can see
// graphics stored under code 0 or 1000 to 1023. Slots count from 0 and ids from 1, hence id - 1.
// Neither argument is checked: id must be at least 1 and code must lie inside entries.
BITMAP* bitmap_of(int id, int code) {
    const CGRAPHICSET& s = resources.collections[id - 1];
    return s.initialised ? s.entries[code].bitmap : NULL;
}

TEST_F(FpgTest, KindReadsTheSevenMagicBytesOnly) {
    struct Case {
        Bytes bytes;
        int kind;
    } cases[] = {
        {{'f', 'p', 'g', 0x1A, 0x0D, 0x0A, 0x00, 0x00}, 1},
        {{'f', 'p', 'g', 0x1A, 0x0D, 0x0A, 0x00, 0xFF, 1, 2, 3}, 1},
        {{'f', 'p', 'g', 0x1A, 0x0D, 0x0A, 0x00}, 1},  // no eighth byte
        {{'c', '1', '6', 0x1A, 0x0D, 0x0A, 0x00, 0x37}, 2},
        {{'f', 'p', 'g', 0x1A, 0x0A, 0x0D, 0x00, 0x00}, 0},  // line ends swapped
        {{'f', 'p', 'g', 0x1A, 0x0D, 0x0A}, 0},              // too short
        {{'F', 'P', 'G', 0x1A, 0x0D, 0x0A, 0x00, 0x00}, 0},
        {{}, 0},
    };
    // The byte count in the message tells the cases apart only in part, since several are eight
    // bytes long.
    for (const Case& c : cases) {
        TempFile f(c.bytes);
        EXPECT_EQ(fpg_kind(f.path()), c.kind) << c.bytes.size() << " bytes";
    }
    EXPECT_EQ(fpg_kind(NULL), 0);
    EXPECT_EQ(fpg_kind("/nonexistent/file.fpg"), 0);

    // The loader must refuse the same bytes that fpg_kind does, and must do so before it takes a
    // slot: the collection count stays 0.
    TempFile swapped(Bytes{'f', 'p', 'g', 0x1A, 0x0A, 0x0D, 0x00, 0x00});
    EXPECT_EQ(load_fpg(swapped.path()), 0);
    EXPECT_EQ(load_fpg(NULL), 0);
    EXPECT_EQ(resources.collection_count, 0);
}

TEST_F(FpgTest, EightBitRoundTripConvertsThroughTheFilePalette) {
    uint8_t pal[FPG_PALETTE_SIZE];
    test_palette(pal);
    // The codes leave gaps on purpose, so that code 2 can be looked up below as one the file does
    // not hold.
    std::vector<FpgRecord> recs = {record8(1, 5, 3, {2, 1, 4, 0}), record8(7, 1, 1),
                                   record8(999, 2, 9)};
    TempFile f(build_fpg(FPG_KIND_8BIT, recs, pal));
    int id = load_fpg(f.path());
    ASSERT_EQ(id, 1);
    EXPECT_EQ(resources.collection_count, 1);

    // The file's palette became the engine palette.
    for (int i = 0; i < 256; i++) {
        ASSERT_EQ(engine_palette[i].r, pal[3 * i]);
        ASSERT_EQ(engine_palette[i].g, pal[3 * i + 1]);
        ASSERT_EQ(engine_palette[i].b, pal[3 * i + 2]);
    }
    for (const FpgRecord& r : recs) {
        CGRAPHIC* g = find_graphic(&resources, id, r.code);
        ASSERT_TRUE(g && g->bitmap) << r.code;
        ASSERT_EQ(bitmap_color_depth(g->bitmap), 16);
        ASSERT_EQ(g->bitmap->w, r.width);
        ASSERT_EQ(g->bitmap->h, r.height);
        // Points are a flat run of x, y pairs: the four numbers {2, 1, 4, 0} of the first record
        // make two points.
        ASSERT_EQ(g->point_count, (int)r.points.size() / 2);
        for (size_t i = 0; i < r.points.size(); i++) EXPECT_EQ(g->points[i], r.points[i]);
        for (int y = 0; y < r.height; y++)
            for (int x = 0; x < r.width; x++) {
                // Pixels lie row by row. Index 0 becomes the mask colour whatever its palette
                // entry holds; another index has its three components widened from 0..63 to 0..255
                // by _rgb_scale_6 and then packed for the 16-bit mode.
                int idx = r.pixels[(size_t)y * r.width + x];
                int want =
                    idx == 0 ? MASK_COLOR_16
                             : makecol16(_rgb_scale_6[pal[3 * idx]], _rgb_scale_6[pal[3 * idx + 1]],
                                         _rgb_scale_6[pal[3 * idx + 2]]);
                ASSERT_EQ(getpixel(g->bitmap, x, y), want) << r.code << " at " << x << "," << y;
            }
    }
    // For a code that is in range but not in the file, find_graphic still gives an entry, and it
    // is the entry's bitmap that is NULL. Reading through the result here depends on that.
    EXPECT_EQ(find_graphic(&resources, id, 2)->bitmap, (BITMAP*)NULL);
}

TEST_F(FpgTest, CodesDuplicatesAndTheSetsLimits) {
    // Eight records leave five graphics: the two for code 5 share one entry, and 1024 and -1 have
    // none. The good code 6 comes last, so a loader that stopped at a dropped code would lose it.
    std::vector<FpgRecord> recs = {record8(5, 2, 2),    record8(5, 3, 4),    record8(1000, 1, 1),
                                   record8(1023, 1, 2), record8(1024, 1, 3), record8(-1, 1, 4),
                                   record8(0, 2, 1),    record8(6, 4, 1)};
    TempFile f(build_fpg(FPG_KIND_8BIT, recs));
    int id = load_fpg(f.path());
    ASSERT_EQ(id, 1);
    // The later record of a code is the one it names.
    ASSERT_TRUE(bitmap_of(id, 5));
    EXPECT_EQ(bitmap_of(id, 5)->w, 3);
    EXPECT_EQ(bitmap_of(id, 5)->h, 4);
    // 1000..1023 and 0 are stored but cannot be named; 1024 and -1 are dropped,
    // and the records after them still load.
    ASSERT_TRUE(bitmap_of(id, 1000));
    ASSERT_TRUE(bitmap_of(id, 1023));
    ASSERT_TRUE(bitmap_of(id, 0));
    EXPECT_EQ(graphics_in_slot(0), 5);  // 0, 5, 6, 1000, 1023
    EXPECT_EQ(graphic_bitmap(id, 0), (BITMAP*)NULL);
    // This claims only that the stored bitmap is not handed out for code 1000, not what is given
    // in its place.
    EXPECT_NE(graphic_bitmap(id, 1000), bitmap_of(id, 1000));
    ASSERT_TRUE(graphic_bitmap(id, 6));
    EXPECT_EQ(graphic_bitmap(id, 6)->w, 4);
}

TEST_F(FpgTest, SixteenBitSwapsRedAndBlueForABlueLowMode) {
    // The file keeps red in the low five bits, so 0x001F is full red and moves to the high bits in
    // a blue-low mode. 0xF81F has both ends full and 0x07E0 has only the middle, so swapping the
    // ends leaves each of them as it was.
    std::vector<FpgRecord> recs = {record16(1, 2, 2, 0x001F), record16(2, 1, 1, 0xF81F),
                                   record16(3, 1, 1, 0x07E0)};
    recs[0].points = {0, 1};
    TempFile f(build_fpg(FPG_KIND_16BIT, recs));

    use_depth(16, true);
    ASSERT_EQ(c16_recode, 1);
    int id = load_fpg(f.path());
    ASSERT_EQ(id, 1);
    EXPECT_EQ(getpixel(graphic_bitmap(id, 1), 1, 1), makecol16(255, 0, 0));  // red on screen
    EXPECT_EQ(getpixel(graphic_bitmap(id, 2), 0, 0), MASK_COLOR_16);         // still transparent
    EXPECT_EQ(getpixel(graphic_bitmap(id, 3), 0, 0), makecol16(0, 255, 0));
    EXPECT_EQ(find_graphic(&resources, id, 1)->point_count, 1);

    // A mode that keeps red low takes the pixels as they are.
    use_depth(16, false);
    ASSERT_EQ(c16_recode, 0);
    int id2 = load_fpg(f.path());
    // The first collection stays loaded, so the same file gets the next id. Its pixels are
    // recoded, or not, by the mode in force at the time of the load.
    ASSERT_EQ(id2, 2);
    EXPECT_EQ(getpixel(graphic_bitmap(id2, 1), 0, 0), 0x001F);
    EXPECT_EQ(getpixel(graphic_bitmap(id2, 1), 0, 0), makecol16(255, 0, 0));
    use_depth(16, true);
}

TEST_F(FpgTest, SixteenBitInA32BitModeIsConvertedKeepingTheMask) {
    // The 16-bit layout has to be chosen first, since use_depth is what settles the red and blue
    // order; only then is the depth raised to 32 by hand, for both the engine and Allegro.
    use_depth(16, true);
    current_depth = 32;  // a 32-bit mode that came from a blue-low 16-bit layout
    set_color_depth(32);
    TempFile f(build_fpg(FPG_KIND_16BIT, {record16(1, 2, 1, 0x001F), record16(2, 1, 1, 0xF81F)}));
    int id = load_fpg(f.path());
    ASSERT_EQ(id, 1);
    BITMAP* b = graphic_bitmap(id, 1);
    ASSERT_EQ(bitmap_color_depth(b), 32);
    EXPECT_EQ(getr32(getpixel(b, 0, 0)), 255);
    EXPECT_EQ(getb32(getpixel(b, 0, 0)), 0);
    EXPECT_EQ(getpixel(graphic_bitmap(id, 2), 0, 0), MASK_COLOR_32);
    use_depth(16);
}

TEST_F(FpgTest, LockedPaletteInAnEightBitModeRemapsAndKeepsIndexZero) {
    use_depth(8);
    // The locked palette: grey ramp, entry i = i / 4 on every component.
    for (int i = 0; i < 256; i++)
        engine_palette[i].r = engine_palette[i].g = engine_palette[i].b = i / 4;
    palette_locked = 1;
    // The greys 10, 20, up to 60 of entries 1 to 6 all occur in the locked ramp, so each has an
    // exact match: 30, for example, sits at entries 120 to 123.
    uint8_t file_pal[FPG_PALETTE_SIZE] = {0};
    for (int i = 1; i < 7; i++)
        file_pal[3 * i] = file_pal[3 * i + 1] = file_pal[3 * i + 2] = (uint8_t)(10 * i);
    PALETTE before;
    memcpy(before, engine_palette, sizeof before);
    TempFile f(build_fpg(FPG_KIND_8BIT, {record8(1, 7, 1)}, file_pal));
    int id = load_fpg(f.path());
    ASSERT_EQ(id, 1);
    EXPECT_EQ(memcmp(before, engine_palette, sizeof before), 0);  // the lock held
    BITMAP* b = graphic_bitmap(id, 1);
    ASSERT_EQ(bitmap_color_depth(b), 8);
    // Entries 0 to 3 of the ramp are all black, so a match by colour alone could turn index 0 into
    // 1, 2 or 3 and make a transparent pixel solid.
    EXPECT_EQ(getpixel(b, 0, 0), 0);
    for (int x = 1; x < 7; x++) {
        // Four entries share each grey, so the test compares the grey that the index leads to and
        // not the index itself.
        int got = getpixel(b, x, 0);
        EXPECT_EQ(engine_palette[got].r, 10 * x) << x;  // the grey of the file's colour
    }
    // The lock and the depth are global state, so both are put back for the code that runs next.
    palette_locked = 0;
    use_depth(16);
}

TEST_F(FpgTest, LockedPaletteInASixteenBitModeConvertsThroughTheLockedOne) {
    // With every locked entry pure red, a solid pixel can come out red only through the locked
    // palette, whichever index it had.
    for (int i = 0; i < 256; i++) {
        engine_palette[i].r = 63;
        engine_palette[i].g = engine_palette[i].b = 0;
    }
    // Allegro converts 8-bit pixels through its own current palette, so that one is made to agree
    // with engine_palette.
    set_palette(engine_palette);
    palette_locked = 1;
    uint8_t pal[FPG_PALETTE_SIZE];
    test_palette(pal);
    TempFile f(build_fpg(FPG_KIND_8BIT, {record8(1, 7, 1)}, pal));
    ASSERT_EQ(load_fpg(f.path()), 1);
    EXPECT_EQ(engine_palette[3].g, 0);  // the file's palette was not taken
    EXPECT_EQ(getpixel(graphic_bitmap(1, 1), 0, 0), MASK_COLOR_16);
    EXPECT_EQ(getpixel(graphic_bitmap(1, 1), 3, 0), makecol16(255, 0, 0));
    palette_locked = 0;
}

TEST_F(FpgTest, PaletteComponentsAboveSixtyThreeAreClamped) {
    uint8_t pal[FPG_PALETTE_SIZE];
    // Each component is 255 where a palette allows 0 to 63, and Allegro's _rgb_scale_6 has just 64
    // entries to index. Clamped to 63, a component scales to 255, which is why the pixel below is
    // white.
    memset(pal, 0xFF, sizeof pal);
    TempFile f(build_fpg(FPG_KIND_8BIT, {record8(1, 7, 1)}, pal));
    ASSERT_EQ(load_fpg(f.path()), 1);
    for (int i = 0; i < 256; i++) ASSERT_EQ(engine_palette[i].r, 63);
    EXPECT_EQ(getpixel(graphic_bitmap(1, 1), 1, 0), makecol16(255, 255, 255));
}

TEST_F(FpgTest, EmptyFileIsAnEmptyCollectionWithAnId) {
    uint8_t pal[FPG_PALETTE_SIZE];
    test_palette(pal);
    TempFile f(build_fpg(FPG_KIND_8BIT, {}, pal));
    EXPECT_EQ(load_fpg(f.path()), 1);
    // Even with no records the palette is taken; byte 15 is the red of entry 5, at 3 * 5.
    EXPECT_EQ(engine_palette[5].r, pal[15]);
    EXPECT_EQ(graphics_in_slot(0), 0);
    TempFile g(build_fpg(FPG_KIND_16BIT, {}));
    // The empty collection above still holds its slot, so this one gets id 2.
    EXPECT_EQ(load_fpg(g.path()), 2);
}

TEST_F(FpgTest, IdsAreHandedOutLastFreedFirst) {
    TempFile f(build_fpg(FPG_KIND_16BIT, {record16(1, 1, 1, 0x1234)}));
    EXPECT_EQ(load_fpg(f.path()), 1);
    EXPECT_EQ(load_fpg(f.path()), 2);
    EXPECT_EQ(load_fpg(f.path()), 3);
    unload_fpg(2);
    EXPECT_EQ(graphic_bitmap(2, 1), (BITMAP*)NULL);
    EXPECT_EQ(load_fpg(f.path()), 2);
    EXPECT_EQ(load_fpg(f.path()), 4);

    // Ids that are not loaded change nothing: no slot is ever handed out twice.
    int top = resources.free_collection_ids.top;
    // Id 5 matters most here: it is the next one never handed out. Were it put on the free list,
    // it could be given once from there and again when the count reaches it.
    for (int bad : {0, -1, 1000, 5, 999}) unload_fpg(bad);
    unload_fpg(3);
    unload_fpg(3);
    // Two unloads of id 3 add one entry to the free list. A second entry would give two later
    // loads the same slot, where the test expects 3 and then 5.
    EXPECT_EQ(resources.free_collection_ids.top, top + 1);
    EXPECT_EQ(load_fpg(f.path()), 3);
    EXPECT_EQ(load_fpg(f.path()), 5);
}

TEST_F(FpgTest, NoSlotBeyondTheNameableIds) {
    TempFile f(build_fpg(FPG_KIND_16BIT, {record16(1, 1, 1, 0x1234)}));
    // Setting the count by hand stands for 997 collections without loading them, so the next two
    // loads take the last two ids.
    resources.collection_count = 997;
    EXPECT_EQ(load_fpg(f.path()), 998);
    EXPECT_EQ(load_fpg(f.path()), 999);
    EXPECT_EQ(load_fpg(f.path()), 0);
    EXPECT_EQ(resources.collection_count, 999);
    // A full registry refuses new slots but still reuses freed ones, so 999 can be loaded again.
    unload_fpg(999);
    EXPECT_EQ(load_fpg(f.path()), 999);
}

// Where the records of a file start and end: a cut inside a record header
// ends the load normally with the records before it; a cut in a record's
// points or pixels keeps that record too, and then ends the load.
struct Layout {
    // Offset of the first record. The three lists below run in parallel, one entry for each
    // record, and each pixel end is one past the last byte, which is also where the next record
    // starts.
    size_t header;
    std::vector<size_t> record_starts, pixel_starts, pixel_ends;
};

Layout layout_of(int kind, const std::vector<FpgRecord>& recs) {
    Layout l;
    l.header = kind == FPG_KIND_8BIT ? FPG8_RECORDS_OFFSET : FPG16_RECORDS_OFFSET;
    size_t at = l.header;
    for (const FpgRecord& r : recs) {
        l.record_starts.push_back(at);
        // The points vector counts single coordinates of two bytes each, so one point adds four
        // bytes. Pixels are counted in bytes already, whatever the kind.
        at += FPG_REC_HEADER_SIZE + r.points.size() * 2;
        l.pixel_starts.push_back(at);
        at += r.pixels.size();
        l.pixel_ends.push_back(at);
    }
    return l;
}

// A graphic loaded from a file cut at len against the same graphic loaded
// whole: the points and pixels the file holds are the same, the missing
// points are not there and every missing pixel is transparent.
void expect_cut_graphic(const CGRAPHIC* cut, const CGRAPHIC* whole, size_t record_start,
                        size_t pixel_start, int kind, size_t len) {
    // The cut must lie at or beyond the end of this record's header, or the unsigned subtraction
    // below wraps; check_every_cut stops before calling otherwise. A failed ASSERT leaves only
    // this function, and the caller goes on.
    ASSERT_TRUE(cut && cut->bitmap && whole && whole->bitmap);
    ASSERT_EQ(cut->bitmap->w, whole->bitmap->w);
    ASSERT_EQ(cut->bitmap->h, whole->bitmap->h);
    // The division drops a point that is only partly there: with two points, a cut six bytes into
    // them gives 6 / 4 = 1.
    size_t points_there =
        (std::min(len, pixel_start) - record_start - FPG_REC_HEADER_SIZE) / FPG_POINT_SIZE;
    ASSERT_EQ(cut->point_count, (int)points_there);
    for (size_t i = 0; i < 2 * points_there; i++) EXPECT_EQ(cut->points[i], whole->points[i]);
    int w = whole->bitmap->w;
    for (int y = 0; y < whole->bitmap->h; y++)
        for (int x = 0; x < w; x++) {
            // The kind doubles as the bytes per pixel, 1 or 2. In a 16-bit row the second pixel
            // ends 4 bytes after the pixel start, so a cut at 3 leaves half of it and it must be
            // transparent.
            size_t end_of_pixel = pixel_start + ((size_t)y * w + x + 1) * kind;
            int want = end_of_pixel <= len ? getpixel(whole->bitmap, x, y) : MASK_COLOR_16;
            ASSERT_EQ(getpixel(cut->bitmap, x, y), want) << x << "," << y;
        }
}

// Loads every prefix of a file, with and without a freed slot to reuse, and
// checks what it keeps against the whole file; a cut in the collection's
// own header is no collection and leaves nothing behind.
void check_every_cut(int kind, const std::vector<FpgRecord>& recs, const uint8_t* palette = NULL) {
    Bytes full = build_fpg(kind, recs, palette);
    Layout l = layout_of(kind, recs);
    TempFile f(full), whole_file(full);
    for (int reuse = 0; reuse < 2; reuse++) {
        for (size_t len = 0; len < full.size(); len++) {
            SCOPED_TRACE("cut at " + std::to_string(len));
            reset_registry();
            if (reuse) {
                // As if four slots had been used and slot 2 freed. The list holds slots counted
                // from 0, so the load must return id 3 and not 5.
                resources.collection_count = 4;
                push_free_id(&resources.free_collection_ids, 2);
            }
            f.write(Bytes(full.begin(), full.begin() + len));
            int id = load_fpg(f.path());
            int slot = reuse ? 2 : 0;
            // A refused load must give back what it took: the freed slot is on the list again, or
            // the count is as low as before, and the slot is not marked as loaded.
            if (len < l.header) {
                ASSERT_EQ(id, 0);
                EXPECT_EQ(graphics_in_slot(slot), 0);
                EXPECT_EQ(resources.collection_count, reuse ? 4 : 0);
                EXPECT_EQ(resources.free_collection_ids.top, reuse ? 1 : 0);
                EXPECT_EQ(resources.collection_loaded[slot], 0);
                continue;
            }
            ASSERT_EQ(id, slot + 1);
            // The whole file is loaded after the cut one, so that the cut one gets the slot under
            // test; this one takes id 5 with reuse and id 2 without.
            int whole = load_fpg(whole_file.path());
            ASSERT_NE(whole, 0);
            int kept = 0;
            for (size_t i = 0; i < recs.size(); i++) {
                // The order of the two breaks matters. A cut in the header drops the record, so it
                // is tested before counting; a cut in the body keeps it, so that is tested after.
                // A cut exactly at the pixel end goes round once more and stops at the next
                // header.
                if (len < l.record_starts[i] + FPG_REC_HEADER_SIZE) break;
                kept++;
                expect_cut_graphic(find_graphic(&resources, id, recs[i].code),
                                   find_graphic(&resources, whole, recs[i].code),
                                   l.record_starts[i], l.pixel_starts[i], kind, len);
                if (len < l.pixel_ends[i]) break;
            }
            EXPECT_EQ(graphics_in_slot(slot), kept);
        }
    }
}

TEST_F(FpgTest, EveryTruncationOfAnEightBitFile) {
    uint8_t pal[FPG_PALETTE_SIZE];
    test_palette(pal);
    std::vector<FpgRecord> recs = {record8(1, 3, 2, {1, 1}), record8(2, 2, 2),
                                   record8(3, 1, 3, {0, 0, 1, 2})};
    check_every_cut(FPG_KIND_8BIT, recs, pal);
}

TEST_F(FpgTest, EveryTruncationOfASixteenBitFile) {
    std::vector<FpgRecord> recs = {record16(1, 3, 2, 0x001F), record16(9, 2, 1, 0x07E0)};
    recs[1].points = {1, 0, 0xFFFF, 0xFFFF};
    check_every_cut(FPG_KIND_16BIT, recs);
}

TEST_F(FpgTest, RecordFieldsThatClaimMoreThanTheFileHolds) {
    const int REFUSED = -1;
    struct Case {
        const char* what;
        int offset;  // in the second record's header
        uint32_t value;
        int kept;  // graphics kept, or REFUSED for a load that fails whole
    } cases[] = {
        // Values no bitmap can have.
        {"width 0", FPG_REC_WIDTH, 0, REFUSED},
        {"height 0", FPG_REC_HEIGHT, 0, REFUSED},
        {"negative width", FPG_REC_WIDTH, 0xFFFFFFFF, REFUSED},
        {"negative height", FPG_REC_HEIGHT, 0x80000000, REFUSED},
        {"huge width", FPG_REC_WIDTH, 0x7FFFFFFF, REFUSED},
        {"w x h wraps in 32 bits", FPG_REC_WIDTH, 0x10000, REFUSED},
        {"negative point count", FPG_REC_POINT_COUNT, 0xFFFFFFFF, REFUSED},
        // Blocks cut short by the end of the file: the second graphic is kept
        // and the load ends there.
        {"pixels past the end of the file", FPG_REC_WIDTH, 26, 2},
        {"points past the file", FPG_REC_POINT_COUNT, 1000, 2},
        {"point count times 4 wraps", FPG_REC_POINT_COUNT, 0x40000001, 2},
    };
    std::vector<FpgRecord> recs = {record8(1, 2, 2), record8(2, 4, 3), record8(3, 1, 1)};
    Bytes good = build_fpg(FPG_KIND_8BIT, recs);
    // The first record is 2 x 2 without points, so it takes its header and four pixel bytes. After
    // the second header the file holds 12 pixel bytes, one more header and 1 pixel byte, less than
    // the 26 x 3 = 78 that the widened record asks for.
    size_t second = FPG8_RECORDS_OFFSET + FPG_REC_HEADER_SIZE + 4;
    size_t after_second_header = second + FPG_REC_HEADER_SIZE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_registry();
        Bytes bad = good;
        put_le_u32(bad.data() + second + c.offset, c.value);
        // The wrapping case needs both sides: 0x10000 * 0x10000 is 2 to the power 32, which is 0
        // in 32 bits and would pass for a tiny bitmap.
        if (c.offset == FPG_REC_WIDTH && c.value == 0x10000)
            put_le_u32(bad.data() + second + FPG_REC_HEIGHT, 0x10000);
        TempFile f(bad);
        int id = load_fpg(f.path());
        if (c.kept == REFUSED) {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(graphics_in_slot(0), 0);
            EXPECT_EQ(resources.collection_count, 0);
            continue;
        }
        ASSERT_EQ(id, 1);
        EXPECT_EQ(graphics_in_slot(0), c.kept);
        CGRAPHIC* g = find_graphic(&resources, id, 2);
        ASSERT_TRUE(g && g->bitmap);
        EXPECT_EQ(g->bitmap->w, c.offset == FPG_REC_WIDTH ? (int)c.value : 4);
        // The second record's pixels and the whole third record are read as points, which uses up
        // the file. A count of 0x40000001 times 4 would wrap to 4 bytes and look like a single
        // point, so the expected count catches that too.
        if (c.offset == FPG_REC_POINT_COUNT) {
            // The points the rest of the file holds, and no pixels at all.
            EXPECT_EQ(g->point_count, (int)((bad.size() - after_second_header) / 4));
            EXPECT_EQ(drawn_pixels(g->bitmap), 0);
        } else {
            EXPECT_EQ(g->point_count, 0);
        }
    }
}

TEST_F(FpgTest, BitmapsUpToTheSizeLimitAreMadeFromAFileCutShort) {
    // Only the header of a record is in the file; its bitmap is still made
    // in full, so the limit on its size holds whatever the file's length.
    struct Case {
        int32_t w, h;
        bool made;
    } cases[] = {{4096, 4096, true}, {4097, 4096, false}, {1, 4096 * 4096 + 1, false}};
    // The limit is on the product: 4096 x 4096 is 16777216 pixels and passes, while a single
    // column one pixel longer fails although its width is tiny.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        reset_registry();
        Bytes b = build_fpg(FPG_KIND_16BIT, {record16(1, 1, 1, 0x1234), record16(2, 1, 1, 0)});
        b.resize(b.size() - 2);  // the second record's pixels
        put_le_u32(b.data() + b.size() - FPG_REC_HEADER_SIZE + FPG_REC_WIDTH, (uint32_t)c.w);
        put_le_u32(b.data() + b.size() - FPG_REC_HEADER_SIZE + FPG_REC_HEIGHT, (uint32_t)c.h);
        TempFile f(b);
        int id = load_fpg(f.path());
        EXPECT_EQ(id, c.made ? 1 : 0);
        // A bitmap over the limit fails the whole load, so the good first record is gone as well.
        EXPECT_EQ(graphics_in_slot(0), c.made ? 2 : 0);
        if (!c.made) continue;
        BITMAP* big = graphic_bitmap(id, 2);
        ASSERT_TRUE(big);
        EXPECT_EQ(getpixel(big, 0, 0), MASK_COLOR_16);
        // The far corner shows that the bitmap was cleared to its end and not just at its start.
        EXPECT_EQ(getpixel(big, c.w - 1, c.h - 1), MASK_COLOR_16);
    }
}

TEST_F(FpgTest, RandomDamageNeverCrashes) {
    std::vector<FpgRecord> recs = {record8(1, 3, 2, {1, 1}), record8(2, 5, 4), record8(3, 2, 2)};
    Bytes good = build_fpg(FPG_KIND_8BIT, recs);
    // A fixed seed makes the same damage on each run, so a failing round can be repeated.
    std::mt19937 rng(1234);
    TempFile f(good);
    for (int round = 0; round < 400; round++) {
        reset_registry();
        Bytes bad = good;
        int flips = 1 + (int)(rng() % 4);
        for (int k = 0; k < flips; k++) {
            // Mostly the record headers, where damage matters.
            size_t at = rng() % 3 ? FPG8_RECORDS_OFFSET + rng() % (bad.size() - FPG8_RECORDS_OFFSET)
                                  : rng() % bad.size();
            // The new byte may equal the old one, so a round can leave the file undamaged; both
            // outcomes below allow for that.
            bad[at] = (uint8_t)rng();
        }
        f.write(bad);
        int id = load_fpg(f.path());
        // Either result is accepted, but a refusal must leave no graphics and no slot. A
        // collection that did load is unloaded, so freeing one built from damaged records is tried
        // too.
        if (id == 0) {
            EXPECT_EQ(graphics_in_slot(0), 0);
            EXPECT_EQ(resources.collection_count, 0);
        } else {
            EXPECT_EQ(id, 1);
            unload_fpg(id);
        }
    }
}

TEST_F(FpgTest, ConvertToScreenDepth) {
    BITMAP* b = create_bitmap_ex(8, 3, 1);
    putpixel(b, 0, 0, 0);
    putpixel(b, 1, 0, 1);
    putpixel(b, 2, 0, 2);
    PALETTE pal;
    memset(pal, 0, sizeof pal);
    pal[1].r = 63;
    pal[2].b = 63;
    // The 8-bit pixels get their colours from Allegro's current palette, so it has to be set
    // before the conversion.
    set_palette(pal);
    // Kept only to compare addresses: the call puts a new bitmap in b, and the old pointer is not
    // read through afterwards.
    BITMAP* before = b;
    ASSERT_EQ(convert_to_screen_depth(&b), 1);
    EXPECT_NE(b, before);
    EXPECT_EQ(bitmap_color_depth(b), 16);
    EXPECT_EQ(getpixel(b, 0, 0), MASK_COLOR_16);
    EXPECT_EQ(getpixel(b, 1, 0), makecol16(255, 0, 0));
    EXPECT_EQ(getpixel(b, 2, 0), makecol16(0, 0, 255));
    destroy_bitmap(b);
    EXPECT_EQ(convert_to_screen_depth(NULL), 0);
}

}  // namespace
