// Regions, random numbers and raw data files.
#include <stdio.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "loop_test_util.h"

namespace {

// Checks clipping rectangles, the random generator and whole-file load and save by calling each
// with ordinary, edge and bad arguments. The region tests write through set_region, then read the
// shared resources.regions or ask is_outside_region and the margin functions, so the fixture
// refills that table before each test. The file tests make their own input with save_data_file,
// load it back into a prefilled buffer and delete the files at teardown.
class RegionTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (int i = 0; i < MAX_REGIONS; i++) resources.regions[i] = {0, 0, 1024, 768};
    }
};

TEST_F(RegionTest, SetRegionIgnoresBadNumbersAndEmptySizes) {
    set_region(1, 0, 0, 640, 320);
    EXPECT_EQ(640, resources.regions[1].x1);
    EXPECT_EQ(320, resources.regions[1].y1);
    // The last two arguments are a size, but the record keeps corners: y1 becomes 320 + 160 = 480.
    set_region(2, 0, 320, 640, 160);
    EXPECT_EQ(320, resources.regions[2].y0);
    EXPECT_EQ(480, resources.regions[2].y1);
    // Region 1 still starts at x 0, so if either call were taken x0 would read 5.
    set_region(1, 5, 5, 0, 10);
    set_region(1, 5, 5, 10, -1);
    EXPECT_EQ(0, resources.regions[1].x0);
    set_region(33, 1, 1, 1, 1);
    set_region(-1, 1, 1, 1, 1);
    EXPECT_EQ(0, resources.regions[32].x0);
    // The plain sum INT_MAX - 5 + 100 would overflow, so the far edge has to stop at INT_MAX.
    set_region(3, INT_MAX - 5, 0, 100, 10);  // does not wrap around
    EXPECT_EQ(INT_MAX, resources.regions[3].x1);
}

TEST_F(RegionTest, OutsideTestIncludesTheEdges) {
    set_region(1, 0, 0, 640, 320);
    CSITTER p;
    struct {
        CBOUNDS b;
        int outside;
    } cases[] = {
        {{-20, 10, 0, 30}, 0},    // ends exactly on x0
        {{-20, 10, -1, 30}, 1},   // one short of it
        {{640, 10, 700, 30}, 0},  // starts on x1
        {{641, 10, 700, 30}, 1}, {{10, 320, 20, 330}, 0},   {{10, 321, 20, 330}, 1},
        {{10, -50, 20, -1}, 1},  {{100, 100, 110, 110}, 0},
    };
    for (auto& c : cases) {
        p.prev_bounds = c.b;
        EXPECT_EQ(c.outside, is_outside_region(&p, 1)) << c.b.x0 << "," << c.b.y0;
    }
    EXPECT_EQ(0, is_outside_region(NULL, 1));
    // These bounds count as outside region 1 in the table above, so the 0 here comes from the
    // region number 33 alone.
    p.prev_bounds = {-20, 10, -1, 30};
    EXPECT_EQ(0, is_outside_region(&p, 33));
}

TEST_F(RegionTest, Margins) {
    // The corners are (10, 20) and (650, 340). From (100, 50) that leaves 100 - 10 = 90 and 650 -
    // 100 = 550 across, 50 - 20 = 30 and 340 - 50 = 290 down.
    set_region(1, 10, 20, 640, 320);
    CSITTER p;
    p.region = 1;
    p.x = 100;
    p.y = 50;
    int l = -1, r = -1, t = -1, b = -1;
    region_x_margins(&p, &l, &r);
    region_y_margins(&p, &t, &b);
    EXPECT_EQ(90, l);
    EXPECT_EQ(550, r);
    EXPECT_EQ(30, t);
    EXPECT_EQ(290, b);
    p.region = 33;
    // A bad region number must leave the caller's values alone; -7 could not be mistaken for a
    // result.
    l = r = -7;
    region_x_margins(&p, &l, &r);
    region_y_margins(NULL, &t, &b);
    EXPECT_EQ(-7, l);
    EXPECT_EQ(-7, r);
}

TEST(Random, StaysInItsRangeAndCoversIt) {
    seed_random(1234);
    for (int i = 0; i < 1000; i++) ASSERT_EQ(3, random_between(3, 3));
    std::set<int> seen;
    int ones = 0;
    for (int i = 0; i < 20000; i++) {
        int v = random_between(0, 1);
        ASSERT_TRUE(v == 0 || v == 1);
        ones += v;
    }
    // For a fair coin the standard deviation over 20000 draws is about 71, so 600 leaves ample
    // room while still catching a bias.
    EXPECT_NEAR(10000, ones, 600);
    for (int i = 0; i < 20000; i++) {
        int v = random_between(-5, 5);
        ASSERT_GE(v, -5);
        ASSERT_LE(v, 5);
        seen.insert(v);
    }
    // -5 to 5 holds 11 values, both ends included.
    EXPECT_EQ(11u, seen.size());
    // The widest range does not overflow.
    for (int i = 0; i < 1000; i++) {
        int v = random_between(INT_MIN, INT_MAX);
        (void)v;
    }
    // The same seed gives the same numbers.
    seed_random(99);
    int a = random_between(0, 1000000);
    seed_random(99);
    EXPECT_EQ(a, random_between(0, 1000000));
}

class DataFileTest : public ::testing::Test {
  protected:
    std::vector<std::string> files;
    void TearDown() override {
        for (auto& f : files) remove(f.c_str());
    }
    // Registers the name for removal before anything is created, so cleanup also covers a test
    // that stops at a failed ASSERT.
    std::string path(const char* name) {
        std::string p = testing::TempDir() + name;
        files.push_back(p);
        return p;
    }
    std::string write(const char* name, size_t n) {
        std::string p = path(name);
        std::vector<uint8_t> b(n);
        // Byte i holds i + 1, so a loaded value shows its file offset: the first little-endian int
        // reads 0x04030201.
        for (size_t i = 0; i < n; i++) b[i] = (uint8_t)(i + 1);
        save_data_file(p.c_str(), b.data(), (int)n);
        return p;
    }
};

TEST_F(DataFileTest, LoadsWholeFilesThatFit) {
    std::string p = write("twelve.dat", 12);
    int32_t buf[8];
    for (auto& v : buf) v = -1;
    ASSERT_EQ(1, load_data_file(p.c_str(), buf, 32));
    EXPECT_EQ(0x04030201, buf[0]);
    EXPECT_EQ(0x0C0B0A09, buf[2]);
    // Twelve bytes fill three ints; the rest of the buffer must keep its -1.
    EXPECT_EQ(-1, buf[3]);
    EXPECT_EQ(-1, buf[7]);

    std::string full = write("full.dat", 32);
    EXPECT_EQ(1, load_data_file(full.c_str(), buf, 32));
    std::string empty = path("empty.dat");
    // A file of zero bytes still counts as a successful load.
    fclose(fopen(empty.c_str(), "wb"));
    EXPECT_EQ(1, load_data_file(empty.c_str(), buf, 32));
}

TEST_F(DataFileTest, RefusesAndLeavesTheBufferUntouched) {
    int32_t buf[8];
    struct {
        const char* what;
        std::string file;
        int capacity;
    } cases[] = {
        {"13 bytes", write("thirteen.dat", 13), 32},
        {"36 bytes", write("thirtysix.dat", 36), 32},
        {"saved 6 bytes", write("six.dat", 6), 32},
        {"negative capacity", write("four.dat", 4), -4},
        {"missing", "/nonexistent/none.dat", 32},
        {"a directory", testing::TempDir(), 32},
    };
    for (auto& c : cases) {
        for (auto& v : buf) v = -1;
        EXPECT_EQ(0, load_data_file(c.file.c_str(), buf, c.capacity)) << c.what;
        for (auto v : buf) ASSERT_EQ(-1, v) << c.what;
    }
    EXPECT_EQ(0, load_data_file(NULL, buf, 32));
    EXPECT_EQ(0, load_data_file(cases[0].file.c_str(), NULL, 32));
}

TEST_F(DataFileTest, SaveSkipsBadArguments) {
    std::string p = path("never.dat");
    int v = 5;
    save_data_file(p.c_str(), &v, 0);
    save_data_file(p.c_str(), NULL, 4);
    save_data_file(NULL, &v, 4);
    // A failed open for reading shows that none of the calls created the file.
    EXPECT_EQ(nullptr, fopen(p.c_str(), "rb"));
    save_data_file("/nonexistent/dir/x.dat", &v, 4);  // skipped without a report
}

}  // namespace
