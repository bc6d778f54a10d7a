// The fast path of unrotated, unscaled sprites: every picture it draws must
// be the one the rotate-and-scale routine draws, pixel for pixel, in every
// depth, for every flag, size, angle, place, clip and target.
#include <random>

#include "fastsprite.h"
#include "loop_test_util.h"

namespace {

// The bytes of a bitmap's pixels, row by row, with its clip rectangle.
struct Picture {
    // Only the visible pixels are kept, without any padding between rows, so two pictures of the
    // same bitmap compare byte by byte. The clip fields are part of the comparison too: a draw
    // that leaves another clip rectangle behind counts as a difference even when every pixel is
    // right.
    std::vector<uint8_t> bytes;
    int clip, cl, cr, ct, cb;
    bool operator==(const Picture& o) const {
        return bytes == o.bytes && clip == o.clip && cl == o.cl && cr == o.cr && ct == o.ct &&
               cb == o.cb;
    }
};

Picture take(BITMAP* b) {
    Picture p{{}, b->clip, b->cl, b->cr, b->ct, b->cb};
    // Depths are rounded up to whole bytes: 15 gives (15 + 7) / 8 = 2 bytes a pixel, 24 gives 3.
    // Rows are reached through line[] because those of a sub-bitmap do not follow one another in
    // memory.
    size_t row = (size_t)b->w * ((bitmap_color_depth(b) + 7) / 8);
    for (int y = 0; y < b->h; y++) p.bytes.insert(p.bytes.end(), b->line[y], b->line[y] + row);
    return p;
}

// Undoes a draw on the bitmap the picture was taken from. The size is not stored in the picture,
// so a bitmap of another size or depth would read the bytes wrongly or past their end.
void put_back(BITMAP* b, const Picture& p) {
    size_t row = (size_t)b->w * ((bitmap_color_depth(b) + 7) / 8);
    for (int y = 0; y < b->h; y++) memcpy(b->line[y], p.bytes.data() + y * row, row);
    // Allegro keeps cr and cb one past the last pixel but takes the last pixel itself here, hence
    // the - 1. Whether clipping is on is a separate setting, restored after it.
    set_clip_rect(b, p.cl, p.ct, p.cr - 1, p.cb - 1);
    set_clip_state(b, p.clip);
}

// Random pixels of the current depth, about a third of them the mask colour.
void scribble(BITMAP* b, std::mt19937& rng, int mask_share) {
    int depth = bitmap_color_depth(b);
    // The widest value a pixel of this depth can hold, so that random colours use all its bits and
    // no more.
    uint32_t top = depth == 8    ? 0xFF
                   : depth == 15 ? 0x7FFF
                   : depth == 16 ? 0xFFFF
                   : depth == 24 ? 0xFFFFFF
                                 : 0xFFFFFFFF;
    for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++) {
            // mask_share is a percentage: with 35, the draws 0 to 34 out of 0 to 99 give the mask
            // colour. With 0 no pixel is masked on purpose, though a random colour may still equal
            // the mask.
            uint32_t c = (int)(rng() % 100) < mask_share ? (uint32_t)bitmap_mask_color(b)
                                                         : (uint32_t)rng() & top;
            // putpixel obeys the clip, so on a target still clipped from an earlier round only the
            // pixels inside that clip change and the others keep the older picture.
            putpixel(b, x, y, (int)c);
        }
}

// A value listed several times is drawn that much more often, which is how callers weight the
// common cases. The list must not be empty, as its size is the divisor.
int pick(std::mt19937& rng, std::initializer_list<int> values) {
    return values.begin()[rng() % values.size()];
}

CSCROLL test_scroll;
CPROCESS* test_camera = NULL;
// Answers every region with the same scroll, and names the asking process as its camera only when
// the test chose it. The camera is set anew at each call, so nothing carries over from the process
// asked about before.
CSCROLL* lookup(CPROCESS* p, int) {
    test_scroll.camera = p == test_camera ? p : NULL;
    return &test_scroll;
}

class FastPathDrawTest : public DrawTest {
  protected:
    // These settings are global and outlive a test, and one that stops early at an ASSERT leaves
    // them as they were at that moment.
    void TearDown() override {
        draw_fast_paths = 1;
        set_color_depth(16);
        DrawTest::TearDown();
    }

    // The engine in a w x h mode of this depth, with graphics 1..8 of
    // collection 1 made in it.
    void use_depth(int depth, int w, int h, std::mt19937& rng) {
        // A bitmap keeps the depth it was created with, so the back buffer and the graphics of the
        // previous depth have to go before new ones are made.
        destroy_mode_bitmaps();
        destroy_graphic_set(&resources.collections[0]);
        set_color_depth(depth);
        current_depth = depth;
        buffer_width = w;
        buffer_height = h;
        // create_bitmap uses the depth set above, and the mask colour is read from the new bitmap
        // because it differs between depths.
        back_buffer = create_bitmap(w, h);
        mask_color = bitmap_mask_color(back_buffer);
        resources.regions[0] = {0, 0, w, h};
        // The sizes include single pixels, single rows and columns, and one graphic wider than the
        // screen: 197 pixels on a 160 pixel mode.
        const int sizes[8][2] = {{1, 1},   {1, 9},   {7, 1},   {32, 32},
                                 {40, 34}, {33, 17}, {64, 48}, {w + 37, 21}};
        for (int code = 1; code <= 8; code++) {
            BITMAP* b = create_bitmap(sizes[code - 1][0], sizes[code - 1][1]);
            scribble(b, rng, 35);
            // Codes 3 and 6 carry one point, an x and y pair of 16 bits each. It may lie up to
            // four pixels past the last column or row: for a width of 7, x runs from 0 to 10.
            if (code % 3 == 0) {
                uint16_t* pts = (uint16_t*)malloc(4);
                pts[0] = (uint16_t)(rng() % (b->w + 4));
                pts[1] = (uint16_t)(rng() % (b->h + 4));
                // An ASSERT in a helper leaves only the helper: the calling test would go on with
                // the remaining graphics not made.
                ASSERT_EQ(1, store_graphic_with_points(&resources.collections[0], code, b, pts, 1));
            } else {
                give(code, b);
            }
        }
    }

    // Random members for one draw: mostly unrotated and unscaled, with the
    // angles and sizes next to the fast cases.
    void randomise(CPROCESS* p, std::mt19937& rng) {
        p->collection = 1;
        p->graphic = 1 + (int)(rng() % 8);
        p->flags = (uint8_t)(rng() % 14);
        // Four of the nine entries are 100, so a little under half the draws are unscaled.
        p->size = pick(rng, {100, 100, 100, 100, 50, 99, 101, 150, 200});
        // Neighbours such as 1406 and 1407, or 180999 and 181000, are there to show a limit that
        // is off by one. The last entry takes a random number at every call, picked or not, and
        // lies between -360000 and 359999.
        p->angle = pick(rng, {0,
                              0,
                              0,
                              999,
                              1000,
                              1406,
                              1407,
                              1999,
                              -1000,
                              -1406,
                              -1999,
                              180000,
                              179000,
                              180999,
                              181000,
                              181406,
                              -180000,
                              -181000,
                              360000,
                              540000,
                              720000,
                              90000,
                              (int)(rng() % 720000) - 360000});
        // Static because the process keeps the pointer and is drawn after this function has
        // returned.
        static int table[] = {4, 1, -2, 3, -4};
        p->direction_table = rng() % 8 == 0 ? table : NULL;
        p->coord_space =
            pick(rng, {COORDS_SCREEN, COORDS_SCREEN, COORDS_SCREEN, COORDS_SCROLL, COORDS_UNDRAWN});
        p->region = (int)(rng() % 36);
        // Reaches 80 pixels beyond both edges: on a 160 wide buffer x runs from -80 to 239, so
        // sprites come out whole, cut and wholly outside.
        p->x = (int)(rng() % (buffer_width + 160)) - 80;
        p->y = (int)(rng() % (buffer_height + 160)) - 80;
        // Has to come last, so that the bounds belong to the members just chosen.
        compute_bounds(p);
    }

    // Draws p onto target by the rotating routine alone and by the fast path
    // from the same starting picture; the two results must be equal.
    void compare(CPROCESS* p, BITMAP* target, int source, int ox, int oy, int* differ) {
        Picture start = take(target);
        draw_fast_paths = 0;
        draw_process(p, target, source, ox, oy);
        Picture slow = take(target);
        // Both routines must start from the same pixels, since masked and translucent draws leave
        // or mix in what was there. The fast result then stays on the target, so the next case
        // begins on a picture already drawn over.
        put_back(target, start);
        draw_fast_paths = 1;
        draw_process(p, target, source, ox, oy);
        if (!(take(target) == slow)) {
            // Only the first five differences are printed, but all are counted, so one broken case
            // does not flood the output.
            if (*differ < 5)
                ADD_FAILURE() << "depth " << current_depth << " graphic " << p->graphic << " flags "
                              << (int)p->flags << " size " << p->size << " angle " << p->angle
                              << " space " << p->coord_space << " at " << p->x << "," << p->y
                              << " region " << p->region << " source " << source << " origin " << ox
                              << "," << oy;
            (*differ)++;
        }
    }
};

TEST_F(FastPathDrawTest, SameAsTheRotatingRoutineInEveryDepth) {
    // A fixed seed gives the same cases at every run, so a failure can be repeated. All choices
    // share this one generator: adding or removing a single draw changes every case after it.
    std::mt19937 rng(20240611);
    scroll_lookup_hook = lookup;
    for (int depth : {8, 15, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        use_depth(depth, 160, 120, rng);
        for (int i = 0; i < MAX_REGIONS; i++) {
            // Regions may start off the screen, reach past it, or have no width or height at all,
            // as both extents can be 0.
            int x0 = (int)(rng() % 200) - 20, y0 = (int)(rng() % 150) - 20;
            resources.regions[i] = {x0, y0, x0 + (int)(rng() % 150), y0 + (int)(rng() % 120)};
        }
        // The loop above gave region 0 a random rectangle as well; it is put back to the whole
        // screen.
        resources.regions[0] = {0, 0, 160, 120};
        test_scroll = CSCROLL();
        test_scroll.back_graphic = 1;
        test_scroll.back_x = 13;
        test_scroll.back_y = -7;

        BITMAP* other = create_bitmap(90, 70);
        BITMAP* parent = create_bitmap(120, 100);
        // A sub-bitmap shares its parent's pixels, with the parent's remaining columns between its
        // rows, so code that takes rows as contiguous would fail on it.
        BITMAP* sub = create_sub_bitmap(parent, 17, 9, 80, 60);
        scribble(back_buffer, rng, 0);
        scribble(other, rng, 10);
        scribble(parent, rng, 10);

        CSITTER p;
        int differ = 0;
        // The counter runs on from one depth to the next, so each depth looks at its own increase,
        // which must exceed 3000 / 5 = 600.
        unsigned long fast_before = draw_fast_path_count;
        const int cases = 3000;
        for (int n = 0; n < cases; n++) {
            randomise(&p, rng);
            frame_resume(&p);  // the previous-frame copies
            // In a third of the cases the current members change after the copy was taken, so that
            // drawing the previous frame differs from drawing the current one.
            if (rng() % 3 == 0) randomise(&p, rng);
            test_scroll.front_graphic = rng() % 4 == 0 ? 1 : 0;
            test_scroll.front_x = 5;
            test_scroll.front_y = 11;
            test_camera = rng() % 5 == 0 ? &p : NULL;
            int source =
                pick(rng, {DRAW_CURRENT, DRAW_CURRENT, DRAW_CURRENT, DRAW_PREVIOUS, DRAW_CENTRED});
            int which = (int)(rng() % 5);
            BITMAP* target = which < 3 ? back_buffer : which == 3 ? other : sub;
            if (target != back_buffer) {
                // The corners may lie outside the target, so this also covers clips that are
                // partly or wholly off the bitmap.
                int cx = (int)(rng() % 60) - 10, cy = (int)(rng() % 50) - 10;
                set_clip_rect(target, cx, cy, cx + (int)(rng() % 90), cy + (int)(rng() % 70));
            }
            int ox = rng() % 2 ? 0 : (int)(rng() % 80) - 40;
            int oy = rng() % 2 ? 0 : (int)(rng() % 60) - 30;
            compare(&p, target, source, ox, oy, &differ);
        }
        EXPECT_EQ(0, differ);
        // The comparison is worth something only when the fast path ran.
        EXPECT_GT(draw_fast_path_count - fast_before, (unsigned long)cases / 5);
        // The sub-bitmap points into its parent's memory and therefore goes first.
        destroy_bitmap(sub);
        destroy_bitmap(parent);
        destroy_bitmap(other);
    }
}

// The translucency scratch is cleared only as far as the blend reads it: a
// small process drawn after a large one (which grew the scratch and left
// its picture there) must come out as on a scratch made for it alone.
TEST_F(FastPathDrawTest, TranslucentAfterALargerOneIsAsOnItsOwnScratch) {
    std::mt19937 rng(8);
    use_depth(16, 160, 120, rng);
    resources.regions[0] = {0, 0, 160, 120};
    BITMAP* big = create_bitmap(150, 110);
    scribble(big, rng, 20);
    give(9, big);
    CSITTER large, small;
    large.graphic = 9;
    large.x = 80;
    large.y = 60;
    large.flags = FLAG_TRANSLUCENT;
    compute_bounds(&large);
    scribble(back_buffer, rng, 0);
    Picture start = take(back_buffer);
    int differ = 0;
    for (int n = 0; n < 300; n++) {
        randomise(&small, rng);
        // This test installs no scroll lookup, so the space randomise chose is replaced by the
        // screen.
        small.coord_space = COORDS_SCREEN;
        small.flags = (uint8_t)(4 + rng() % 8);
        small.alpha = (uint8_t)(rng() % 256);
        int mode = (int)(rng() % 13);  // dissolve draws Allegro's own random numbers
        small.blend_mode = (uint8_t)(mode == BLEND_DISSOLVE ? BLEND_TRANS : mode);
        // The pointers are cleared along with the bitmaps, so that the next draw makes new ones
        // instead of using freed memory.
        destroy_bitmap(trans_scratch);
        destroy_bitmap(trans_backdrop);
        trans_scratch = trans_backdrop = NULL;
        put_back(back_buffer, start);
        draw_process_on_back_buffer(&small);  // on a scratch of its own size
        Picture alone = take(back_buffer);
        draw_process_on_back_buffer(&large);  // grows the scratch, fills it
        // The large process has painted the back buffer as well as the scratch. Only the scratch
        // may still hold its traces, or the two pictures would differ for the wrong reason.
        put_back(back_buffer, start);
        draw_process_on_back_buffer(&small);
        Picture now = take(back_buffer);
        if (!(now == alone) && differ++ < 5)
            ADD_FAILURE() << "graphic " << small.graphic << " flags " << (int)small.flags
                          << " size " << small.size << " angle " << small.angle;
    }
    EXPECT_EQ(0, differ);
}

// The masked copy itself against Allegro's four sprite routines, clipped
// and unclipped, onto plain bitmaps and sub-bitmaps, in every depth.
TEST_F(FastPathDrawTest, MaskedCopyIsAllegrosSpriteRoutine) {
    std::mt19937 rng(77);
    for (int depth : {8, 15, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        set_color_depth(depth);
        BITMAP* parent = create_bitmap(150, 110);
        // It has the same size as the plain bitmap, so one set of coordinates and clips serves
        // both targets.
        BITMAP* sub = create_sub_bitmap(parent, 11, 7, 120, 90);
        BITMAP* plain = create_bitmap(120, 90);
        int differ = 0;
        for (int n = 0; n < 2000; n++) {
            BITMAP* sprite = create_bitmap(1 + (int)(rng() % 70), 1 + (int)(rng() % 50));
            scribble(sprite, rng, 40);
            BITMAP* target = rng() % 2 ? plain : sub;
            scribble(target, rng, 5);
            bool clip = rng() % 4 != 0;
            int x, y;
            if (clip) {
                // The second corner is the first plus -5 to 124, so it can lie before the first.
                // Such a clip is empty and nothing may be drawn.
                int cx = (int)(rng() % 140) - 10, cy = (int)(rng() % 100) - 10;
                set_clip_rect(target, cx, cy, cx + (int)(rng() % 130) - 5,
                              cy + (int)(rng() % 100) - 5);
                x = (int)(rng() % 220) - 80;
                y = (int)(rng() % 170) - 60;
            } else {
                // Allegro writes anywhere without a clip: stay inside.
                set_clip_state(target, FALSE);
                // A sprite is at most 70 x 50 on a 120 x 90 target, so the divisor stays positive.
                // With a width of 70, x is at most 50 and the last column lands on 119.
                x = (int)(rng() % (target->w - sprite->w + 1));
                y = (int)(rng() % (target->h - sprite->h + 1));
                if (sprite->w > target->w || sprite->h > target->h) x = y = 0;
            }
            if (!clip && (sprite->w > target->w || sprite->h > target->h)) {
                destroy_bitmap(sprite);
                continue;
            }
            int h_flip = (int)(rng() % 2), v_flip = (int)(rng() % 2);
            Picture start = take(target);
            // Allegro has a routine for each way of mirroring, where the fast copy takes two
            // flags; each pair of flags is held against its own routine.
            if (h_flip && v_flip)
                draw_sprite_vh_flip(target, sprite, x, y);
            else if (h_flip)
                draw_sprite_h_flip(target, sprite, x, y);
            else if (v_flip)
                draw_sprite_v_flip(target, sprite, x, y);
            else
                draw_sprite(target, sprite, x, y);
            Picture allegro = take(target);
            put_back(target, start);
            // A result of 1 says that the copy did the drawing itself. On 0 the target would be
            // untouched and the caller would have to use Allegro.
            EXPECT_EQ(1, fast_masked_sprite(target, sprite, x, y, h_flip, v_flip));
            if (!(take(target) == allegro) && differ++ < 5)
                ADD_FAILURE() << sprite->w << "x" << sprite->h << " at " << x << "," << y
                              << " flips " << h_flip << v_flip << " clip " << clip;
            // set_clip_rect does not switch clipping on again, so without this the next clipped
            // round on this target would run unclipped.
            set_clip_state(target, TRUE);
            destroy_bitmap(sprite);
        }
        EXPECT_EQ(0, differ);
        destroy_bitmap(plain);
        destroy_bitmap(sub);
        destroy_bitmap(parent);
    }
}

// The translucency blend against Allegro's draw_trans_sprite at every
// level of set_trans_blender, clipped, onto plain bitmaps and sub-bitmaps.
TEST_F(FastPathDrawTest, TranslucentCopyIsAllegrosTransSprite) {
    std::mt19937 rng(31);
    set_color_depth(16);
    BITMAP* parent = create_bitmap(150, 110);
    BITMAP* sub = create_sub_bitmap(parent, 11, 7, 120, 90);
    BITMAP* plain = create_bitmap(120, 90);
    int differ = 0;
    for (int level = 0; level < 256; level++) {
        // The blender is global: this one call sets the level that both Allegro's routine and the
        // fast one work with.
        set_trans_blender(0, 0, 0, level);
        for (int n = 0; n < 6; n++) {
            BITMAP* sprite = create_bitmap(1 + (int)(rng() % 90), 1 + (int)(rng() % 60));
            scribble(sprite, rng, 30);
            BITMAP* target = rng() % 2 ? plain : sub;
            scribble(target, rng, 5);
            int cx = (int)(rng() % 140) - 10, cy = (int)(rng() % 100) - 10;
            set_clip_rect(target, cx, cy, cx + (int)(rng() % 130) - 5, cy + (int)(rng() % 100) - 5);
            int x = (int)(rng() % 200) - 70, y = (int)(rng() % 150) - 50;
            Picture start = take(target);
            draw_trans_sprite(target, sprite, x, y);
            Picture allegro = take(target);
            put_back(target, start);
            EXPECT_EQ(1, fast_trans_sprite(target, sprite, x, y));
            if (!(take(target) == allegro) && differ++ < 5)
                ADD_FAILURE() << "level " << level << " " << sprite->w << "x" << sprite->h << " at "
                              << x << "," << y;
            destroy_bitmap(sprite);
        }
    }
    EXPECT_EQ(0, differ);
    // Any other blender in force is left to Allegro.
    BITMAP* sprite = create_bitmap(8, 8);
    // No pixel has the mask colour, so if the fast routine did draw, the count of untouched pixels
    // below would drop.
    clear_to_color(sprite, makecol(200, 10, 10));
    // The loop left a random clip on the bitmap, and clear_to_color fills only inside it.
    set_clip_rect(plain, 0, 0, plain->w - 1, plain->h - 1);
    clear_to_color(plain, 1234);
    set_add_blender(0, 0, 0, 128);
    EXPECT_EQ(0, fast_trans_sprite(plain, sprite, 0, 0));
    EXPECT_EQ(120 * 90, count_color(plain, 1234));
    // Leaves an ordinary translucent blender in force instead of the additive one, since the
    // setting outlives this test.
    set_trans_blender(0, 0, 0, 128);
    destroy_bitmap(sprite);
    destroy_bitmap(plain);
    destroy_bitmap(sub);
    destroy_bitmap(parent);
}

TEST_F(FastPathDrawTest, OtherDepthsAndNullsAreLeftToAllegro) {
    set_color_depth(16);
    BITMAP* target = create_bitmap(20, 20);
    clear_to_color(target, 1234);
    BITMAP* eight = create_bitmap_ex(8, 5, 5);
    clear_to_color(eight, 3);
    EXPECT_EQ(0, fast_masked_sprite(target, eight, 0, 0, 0, 0));
    EXPECT_EQ(0, fast_masked_sprite(NULL, eight, 0, 0, 0, 0));
    EXPECT_EQ(0, fast_masked_sprite(target, NULL, 0, 0, 0, 0));
    EXPECT_EQ(0, fast_trans_sprite(target, eight, 0, 0));
    EXPECT_EQ(0, fast_trans_sprite(NULL, eight, 0, 0));
    // Here sprite and target agree in depth, so the refusal comes from the depth itself and not
    // from a mismatch as above.
    set_color_depth(15);
    BITMAP* t15 = create_bitmap(20, 20);
    BITMAP* s15 = create_bitmap(5, 5);
    EXPECT_EQ(0, fast_trans_sprite(t15, s15, 0, 0));  // only 16 bits are blended here
    destroy_bitmap(s15);
    destroy_bitmap(t15);
    set_color_depth(16);
    EXPECT_EQ(400, count_color(target, 1234));  // nothing drawn
    destroy_bitmap(eight);
    destroy_bitmap(target);
}

// Whole frames of a crowded scene (opaque, mirrored, scaled, translucent,
// scroll and screen processes, each asking for pixel collisions) give the
// same back buffer and the same collisions with and without the fast path.
class crowd : public CPROCESS {
  public:
    // Everything but the position and the log follows from the index, so both passes build the
    // same crowd. The log is kept as a pointer and must outlive the process.
    crowd(int i, int px, int py, std::vector<int>* log) : i_(i), log_(log) {
        x = px;
        y = py;
        z = i % 7;
        graphic = 1 + i % 4;
        static const int flag_mix[8] = {0, 1, 2, 3, 0, 1, FLAG_TRANSLUCENT, FLAG_OWN_ALPHA | 1};
        flags = (uint8_t)flag_mix[i % 8];
        alpha = 150;
        // Every blender but dissolve, which draws from Allegro's own random
        // numbers and so differs from run to run.
        blend_mode = (uint8_t)(i % 13 == BLEND_DISSOLVE ? BLEND_TRANS : i % 13);
        size = i % 11 == 0 ? 50 : 100;
        // The first test wins: 221, a multiple of both 13 and 17, gets 30000, while 34 gets
        // 180000.
        angle = i % 13 == 0 ? 30000 : i % 17 == 0 ? 180000 : 0;
        collision_shape = i % 5 == 0 ? SHAPE_BOX : SHAPE_PIXEL;
        if (i % 2) {
            coord_space = COORDS_SCROLL;
            region = 1;
        }
        // Comes after the members are set. Indexes divisible by three enter as crowd_b, the others
        // as crowd_a, so the searches in body meet both names.
        process_enter(this, i % 3 ? "crowd_a" : "crowd_b");
    }
    void body() override {
        BODY_BEGIN;
        for (;;) {
            x += 1 + i_ % 3;
            y += i_ % 2 ? 1 : -1;
            // The same search is repeated until it returns null, each hit being logged in the
            // order found. Process 3 meeting one at 100,50 logs 30000 + 700 + 50 = 30750, so a hit
            // with another partner, place or order normally changes the log.
            for (CPROCESS* c; (c = find_collision(this, i_ % 2 ? "crowd_a" : "crowd_", 0));)
                log_->push_back(i_ * 10000 + (int)(c->x * 7 + c->y));
            // Closes this process's turn, so a hit that moves to another frame or process shows up
            // even if the hits themselves are the same.
            log_->push_back(-1);
            frame_yield;
        }
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}

  private:
    int i_;
    std::vector<int>* log_;
};

TEST_F(FastPathDrawTest, CrowdedFramesAreUnchanged) {
    std::vector<Picture> frames[2];
    std::vector<int> hits[2];
    for (int fast = 0; fast < 2; fast++) {
        reset_engine_records();
        // Seeded inside the loop: both passes must get the same graphics and positions, or they
        // could not be compared.
        std::mt19937 rng(5);
        use_depth(16, 640, 480, rng);
        resources.regions[1] = {0, 0, 640, 320};
        translucency_level = 100;
        forget_blend_mode();
        BITMAP* plane = create_bitmap(1280, 640);
        scribble(plane, rng, 0);
        give(20, plane);
        open_scroll(0, 1, 20, 0, 1, 0);
        scrolls[0].back_x = 50;
        scrolls[0].back_y = 30;
        // The first pass runs with the fast path off and the second with it on; nothing else in
        // the set-up depends on the pass.
        draw_fast_paths = (uint8_t)fast;
        for (int i = 0; i < 300; i++)
            new crowd(i, (int)(rng() % 700) - 30, (int)(rng() % 500) - 10, &hits[fast]);
        for (int f = 0; f < 6; f++) {
            // The bodies move and search for collisions before the frame is drawn, so the
            // collisions logged in a later frame follow draws made with this pass's setting.
            step_bodies();
            clear_bitmap(back_buffer);
            end_frame();
            if (pre_draw_hook) pre_draw_hook();
            draw_pass(&engine);
            frames[fast].push_back(take(back_buffer));
        }
        close_scroll(0);
        reset_engine_records();
    }
    // An ASSERT, because the loop below uses one size to index both lists.
    ASSERT_EQ(frames[0].size(), frames[1].size());
    for (size_t f = 0; f < frames[0].size(); f++) EXPECT_TRUE(frames[0][f] == frames[1][f]) << f;
    EXPECT_EQ(hits[0], hits[1]);
    // Two empty logs would be equal too. The -1 marks are left out of the count, so more than 100
    // real hits are needed.
    EXPECT_GT(std::count_if(hits[0].begin(), hits[0].end(), [](int v) { return v >= 0; }), 100);
}

}  // namespace
