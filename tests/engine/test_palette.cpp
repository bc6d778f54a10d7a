// The engine palette: files, setters, the lock, rotation and colours.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "loop_test_util.h"

namespace {

// Each test writes a small palette file or fills a byte array, passes it to the engine's loaders
// or setters, and checks the shared engine_palette along with the locked, dirty and from-program
// flags. Those globals outlive a test, so SetUp makes the palette black, hands the same black to
// Allegro and clears the flags, while TearDown deletes the files and takes the lock off. Files
// made by write enter the list for deletion by themselves; a file made in another way must be
// added by hand.
class PaletteTest : public ::testing::Test {
  protected:
    std::vector<std::string> files;
    void SetUp() override {
        memset(engine_palette, 0, sizeof(PALETTE));
        set_palette(engine_palette);
        palette_locked = 0;
        palette_dirty = 0;
        palette_from_program = 0;
    }
    void TearDown() override {
        for (auto& f : files) remove(f.c_str());
        palette_locked = 0;
    }
    std::string write(const char* name, const std::vector<uint8_t>& bytes) {
        std::string path = testing::TempDir() + name;
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        files.push_back(path);
        return path;
    }
    // The size counts the whole file, header included, and must be at least 7 because the magic
    // fills bytes 0 to 6. All else is zero, so a test sets just the bytes it cares about.
    static std::vector<uint8_t> with_magic(const char* m, size_t size) {
        std::vector<uint8_t> b(size, 0);
        memcpy(b.data(), m, 3);
        b[3] = 0x1A, b[4] = 0x0D, b[5] = 0x0A, b[6] = 0;
        return b;
    }
};

TEST_F(PaletteTest, MapFileTakesItsBlockAtOffset48) {
    auto b = with_magic("map", 1394);
    b[48] = 63;
    // Entries are three bytes, red, green, blue, so 48 + 15 + 2 = 65 is the blue of entry 5.
    // Components go up to 63, which is what 200 becomes.
    b[48 + 3 * 5 + 2] = 200;  // out of range: clamped
    std::string path = write("p.map", b);
    EXPECT_EQ(1, load_palette(path.c_str()));
    EXPECT_EQ(63, engine_palette[0].r);
    EXPECT_EQ(63, engine_palette[5].b);
    EXPECT_EQ(1, palette_dirty);
    EXPECT_EQ(1, palette_from_program);
}

TEST_F(PaletteTest, FpgAndPalFilesAndShortFiles) {
    for (const char* m : {"fpg", "pal"}) {
        // The second format must start from black again, or the 40 left by the first would let it
        // pass. The list of files is not cleared, so both are still deleted.
        SetUp();
        auto b = with_magic(m, 8 + 768);
        // Byte 8 + 765 + 1 = 774 is the green of entry 255, so the block is read right to its last
        // entry.
        b[8 + 3 * 255 + 1] = 40;
        std::string path = write(m, b);
        EXPECT_EQ(1, load_palette(path.c_str())) << m;
        EXPECT_EQ(40, engine_palette[255].g) << m;
    }
    // A file that ends inside its palette: the rest reads as zeros.
    SetUp();
    // The file holds only entries 0 and 1. A nonzero value here beforehand shows that the missing
    // tail is written as zeros, not skipped.
    engine_palette[200].r = 9;
    auto b = with_magic("pal", 8 + 6);
    b[8] = 33;
    std::string path = write("short.pal", b);
    EXPECT_EQ(1, load_palette(path.c_str()));
    EXPECT_EQ(33, engine_palette[0].r);
    EXPECT_EQ(0, engine_palette[200].r);
}

TEST_F(PaletteTest, RefusalsLeaveThePaletteAlone) {
    EXPECT_EQ(0, load_palette(NULL));
    EXPECT_EQ(0, load_palette("/nonexistent/file.map"));
    // Neither magic nor a picture Allegro can read.
    std::string junk = write("junk.xyz", std::vector<uint8_t>(100, 7));
    EXPECT_EQ(0, load_palette(junk.c_str()));
    // Locked: not even opened.
    auto b = with_magic("map", 1394);
    b[48] = 63;
    std::string path = write("locked.map", b);
    lock_palette(1);
    EXPECT_EQ(0, load_palette(path.c_str()));
    EXPECT_EQ(0, engine_palette[0].r);
    lock_palette(0);
    // The load has to come before the lock, since a locked palette refuses files; the 63 below
    // shows that it did.
    load_and_lock_palette(path.c_str());
    EXPECT_EQ(1, palette_locked);
    EXPECT_EQ(63, engine_palette[0].r);
}

TEST_F(PaletteTest, PictureFilePalette) {
    PALETTE pal;
    // Dividing by 4 brings 0 to 255 into the range 0 to 63, so entry 200 holds 50.
    for (int i = 0; i < 256; i++) pal[i] = {(unsigned char)(i / 4), 1, 2, 0};
    // create_bitmap takes the current colour depth, and a BMP carries a palette when the bitmap
    // has 8 bits.
    set_color_depth(8);
    BITMAP* bmp = create_bitmap(4, 4);
    clear_bitmap(bmp);
    std::string path = testing::TempDir() + "pic.bmp";
    files.push_back(path);
    ASSERT_EQ(0, save_bitmap(path.c_str(), bmp, pal));
    destroy_bitmap(bmp);
    set_color_depth(16);
    EXPECT_EQ(1, load_palette(path.c_str()));
    EXPECT_EQ(50, engine_palette[200].r);
    EXPECT_EQ(2, engine_palette[7].b);
}

TEST_F(PaletteTest, SettersReportPendingChanges) {
    std::vector<uint8_t> rgb(768, 0), rgb4(1024, 0);
    EXPECT_EQ(0, set_palette_rgb3(rgb.data()));  // nothing changes, nothing pending
    EXPECT_EQ(0, palette_from_program);
    rgb[3] = 5;
    EXPECT_EQ(1, set_palette_rgb3(rgb.data()));
    EXPECT_EQ(5, engine_palette[1].r);
    rgb4[4 * 2 + 2] = 7;
    rgb4[4 * 2 + 3] = 99;  // not used
    EXPECT_EQ(1, set_palette_rgb4(rgb4.data()));
    EXPECT_EQ(7, engine_palette[2].b);
    // A setter replaces all the entries: the 5 set through rgb is gone because rgb4 holds 0 there.
    EXPECT_EQ(0, engine_palette[1].r);
    // A value of 5 locks too: rgb differs from the palette now in place, yet the setter reports 0.
    // A value of -1 unlocks.
    lock_palette(5);
    EXPECT_EQ(0, set_palette_rgb3(rgb.data()));
    lock_palette(-1);
    EXPECT_EQ(0, palette_locked);
}

TEST_F(PaletteTest, SingleEntryScalesDownAndWraps) {
    // Index 257 wraps to 1, and components are divided by 4: 255 gives 63 and 128 gives 32. This
    // setter does not raise the dirty flag.
    set_palette_color(257, 255, 128, 0);
    EXPECT_EQ(63, engine_palette[1].r);
    EXPECT_EQ(32, engine_palette[1].g);
    EXPECT_EQ(0, engine_palette[1].b);
    EXPECT_EQ(0, palette_dirty);
}

TEST_F(PaletteTest, Rotation) {
    for (int i = 0; i < 256; i++) engine_palette[i] = {(unsigned char)(i % 64), 0, 0, 0};
    set_palette(engine_palette);
    // Entries 16 to 23 move up by one and the last wraps to the front, so 16 takes 23. Entries 15
    // and 24 lie just outside and must stay.
    rotate_palette(16, 8, 1);
    EXPECT_EQ(16, engine_palette[17].r);
    EXPECT_EQ(23, engine_palette[16].r);
    EXPECT_EQ(15, engine_palette[15].r);
    EXPECT_EQ(24, engine_palette[24].r);

    for (int i = 0; i < 256; i++) engine_palette[i] = {(unsigned char)(i % 64), 0, 0, 0};
    set_palette(engine_palette);
    // A negative step moves down: entry 1 takes the 2 of its upper neighbour, and entry 255 takes
    // the 0 of entry 0.
    rotate_palette(0, 256, -1);
    EXPECT_EQ(0, engine_palette[255].r);
    EXPECT_EQ(2, engine_palette[1].r);

    for (int i = 0; i < 256; i++) engine_palette[i] = {(unsigned char)(i % 64), 0, 0, 0};
    set_palette(engine_palette);
    // None of these three changes a thing: 250 + 10 runs past the 256 entries, 8 steps in a range
    // of 8 are a full turn, and 0 steps are no move.
    rotate_palette(250, 10, 1);
    rotate_palette(0, 8, 8);
    rotate_palette(0, 8, 0);
    for (int i = 0; i < 256; i++) ASSERT_EQ(i % 64, engine_palette[i].r) << i;
}

TEST(MakeColor, TakesComponentsAsBytes) {
    set_color_depth(16);
    EXPECT_EQ(make_color(44, 0, 0), make_color(300, 0, 0));
    EXPECT_EQ(makecol16(255, 128, 0), make_color(255, 128, 0));
    // Only the low byte counts: 257 is 1, 258 is 2, and -253 + 256 is 3.
    EXPECT_EQ(makecol16(1, 2, 3), make_color(257, 258, -253));
}

}  // namespace
