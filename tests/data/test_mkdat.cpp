// The data builder itself: the same sources give the same bytes, and a bad
// source stops it before it writes anything.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include "data_test_util.h"

namespace {

// Runs the data builder as a separate process and judges it by its exit status and the files it
// leaves. Each test builds into a temporary directory that is deleted when its object goes out of
// scope. One test compares a fresh build with the data files already built, one compares the level
// with and without its posts, and one feeds in broken copies of the sources. The edits are made on
// copies, so the source directory stays as it was.
const char* const DAT_FILES[] = {"Int.fpg",  "Pro.fpg",  "Mar.fpg",  "Dra.fpg",  "Boc.fpg",  "Arm.fpg",
                                 "Obj.fpg",  "Num.fpg",  "Niv01.fpg", "disp.wav", "romp.wav", "come.wav",
                                 "vida.wav", "anda.wav", "salt.wav", "ripp.wav", "mue1.wav", "mue2.wav",
                                 "mue3.wav", "paja.wav", "Niv1.ogg", "Ini.dat"};

struct TempDir {
    std::string path;
    TempDir() {
        char t[] = "/tmp/mkdat_test_XXXXXX";
        // mkdtemp fills in the X's inside t, so t must be a writable array; on failure path stays
        // empty, which callers can test.
        path = mkdtemp(t) ? t : "";
    }
    ~TempDir() {
        if (!path.empty()) (void)!system(("rm -rf '" + path + "'").c_str());
    }
    // Names starting with a dot are skipped, which drops "." and ".."; -1 for an unreadable
    // directory can't pass for an empty one.
    int count() const {
        int n = 0;
        DIR* d = opendir(path.c_str());
        if (!d) return -1;
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
        return n;
    }
};

int run_mkdat(const std::string& data, const std::string& out) {
    std::string cmd = std::string("'") + MKDAT_PATH + "' '" + data + "' '" + out + "' 2>/dev/null";
    return system(cmd.c_str());
}

TEST(Mkdat, SameSourcesGiveTheSameBytes) {
    TempDir out;
    ASSERT_FALSE(out.path.empty());
    ASSERT_EQ(run_mkdat(DATA_SOURCE_DIR, out.path), 0);
    // The loop below looks up known names only, so this count is what catches an extra file.
    EXPECT_EQ(out.count(), 22);
    for (const char* f : DAT_FILES) {
        std::vector<uint8_t> a = file_bytes(dat(f)), b = file_bytes(out.path + "/" + f);
        // Two empty results would compare equal, so emptiness has to fail first.
        ASSERT_FALSE(a.empty()) << f;
        EXPECT_TRUE(a == b) << f << " differs between two builds";
    }
}

// A post of the level map is solid in the hardness map and not drawn: the
// level built without the posts has the same picture, and its map differs
// only inside them.
TEST(Mkdat, APostIsSolidInTheMapOnly) {
    TempDir src, out;
    // The "/." copies the contents into the existing directory instead of nesting a subdirectory
    // there.
    ASSERT_EQ(system(("cp -r '" + std::string(DATA_SOURCE_DIR) + "/.' '" + src.path + "'").c_str()),
              0);
    ASSERT_EQ(system(("sed -i '/^post /d' '" + src.path + "/level/niv01.txt'").c_str()), 0);
    ASSERT_EQ(run_mkdat(src.path, out.path), 0);
    use_depth(16);
    int with = load_fpg(dat("Niv01.fpg").c_str()),
        without = load_fpg((out.path + "/Niv01.fpg").c_str());
    ASSERT_TRUE(with && without);
    BITMAP *pic = graphic_bitmap(with, 1), *pic0 = graphic_bitmap(without, 1);
    BITMAP *map = graphic_bitmap(with, 2), *map0 = graphic_bitmap(without, 2);
    ASSERT_TRUE(pic && pic0 && map && map0);
    ASSERT_EQ(pic->w, pic0->w);
    ASSERT_EQ(pic->h, pic0->h);
    long picture_changes = 0, map_changes = 0, outside_posts = 0;
    const int cyan = make_color(0, 255, 255);
    for (int y = 0; y < pic->h; y++)
        for (int x = 0; x < pic->w; x++) {
            picture_changes += getpixel(pic, x, y) != getpixel(pic0, x, y);
            if (getpixel(map, x, y) != getpixel(map0, x, y)) {
                map_changes++;
                // x % 640 folds the posts together: x 1283 gives 3, inside. It would also accept x
                // 0-5 of the first screen, but the exact total below limits that.
                outside_posts += getpixel(map, x, y) != cyan || x % 640 > 5 || y > 295;
            }
        }
    EXPECT_EQ(picture_changes, 0);
    // 8880 pixels; a post overlapping ground that is already solid would lower the count.
    EXPECT_EQ(map_changes, 5 * 6 * 296);  // x 640k..640k+5, rows 0-295, k = 1..5
    EXPECT_EQ(outside_posts, 0);
    unload_fpg(with);
    unload_fpg(without);
}

TEST(Mkdat, ABadSourceWritesNothing) {
    const char* breakages[] = {
        "echo 'platform P9 10 10' >> level/niv01.txt",                        // too few corners
        "printf 'grid Pro.fpg 1 2\\nKK\\nK\\nend\\n' >> sprites/zz_bad.txt",  // ragged grid
        "echo 'sprite Pro.fpg 1 40 34' >> sprites/zz_bad.txt",               // no end
        "printf 'sound x.wav\\n  buzz f=1 ms=5\\nend\\n' >> sound/effects.txt",
        "sed -i 's/^sound romp.wav level=-11/sound romp.wav level=loud/' sound/effects.txt",
        "sed -i 's/E5:4 A5:2 B5:2 C6:4 B5:2 A5:2/E5:4 A5:2/' music/niv1.txt", // a short bar
        "echo 'bubble' >> art.txt",
        "rm font.txt",
    };
    for (const char* b : breakages) {
        // Fresh directories each round keep one breakage from hiding behind another.
        TempDir src, out;
        ASSERT_EQ(system(("cp -r '" + std::string(DATA_SOURCE_DIR) + "/.' '" + src.path + "'").c_str()), 0);
        // A sed pattern that matches nothing still exits 0; the build would then succeed and fail
        // the next check.
        ASSERT_EQ(system(("cd '" + src.path + "' && " + b).c_str()), 0) << b;
        EXPECT_NE(run_mkdat(src.path, out.path), 0) << b;
        EXPECT_EQ(out.count(), 0) << b;
    }
}

}  // namespace
