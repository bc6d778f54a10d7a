// Every kept fuzz case and every built DAT/ file through the fuzz entries:
// the entries abort on a broken promise, the sanitizers on a bad access.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_support.h"
#ifdef HAVE_MUSIC
#include "ogg_track.h"
#endif

namespace {

typedef int (*Entry)(const uint8_t*, size_t);
typedef std::vector<uint8_t> Bytes;

Bytes read_all(const std::string& path) {
    Bytes b;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return b;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    fclose(f);
    return b;
}

// Files of dir whose names end in suffix ("" for all), sorted.
std::vector<std::string> files(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n[0] == '.' || n == "README.md") continue;
        if (n.size() >= suffix.size() &&
            n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(dir + "/" + n);
    }
    closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

int replay(Entry entry, const std::vector<std::string>& paths) {
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        Bytes b = read_all(p);
        entry(b.data(), b.size());
    }
    return (int)paths.size();
}

struct Target {
    const char* name;
    Entry entry;
    const char* dat_suffix;  // the DAT/ files it reads, NULL for none
};

const Target targets[] = {
    {"fpg", fuzz_fpg, ".fpg"},           {"fnt", fuzz_fnt, NULL},
    {"palette", fuzz_palette, ".fpg"},   {"data_file", fuzz_data_file, ".dat"},
#ifdef HAVE_MUSIC
    {"ogg_feed", fuzz_ogg_feed, ".ogg"}, {"ogg_track", fuzz_ogg_track, ".ogg"},
#endif
};

}  // namespace

TEST(FuzzReplay, KeptCasesRunClean) {
    int n = 0;
    for (const Target& t : targets)
        n += replay(t.entry, files(std::string(FUZZ_REGRESS_DIR) + "/" + t.name, ""));
    EXPECT_GT(n, 0) << "no regression cases found in " FUZZ_REGRESS_DIR;
}

TEST(FuzzReplay, BuiltDataRunsClean) {
    int n = 0;
    for (const Target& t : targets)
        if (t.dat_suffix) n += replay(t.entry, files(DAT_DIR, t.dat_suffix));
    EXPECT_GE(n, 9 + 9 + 1) << "DAT/ not built in " DAT_DIR;
}

#ifdef HAVE_MUSIC
// A stream of a few kilobytes whose last page claims 100 million frames:
// decoding it whole must be refused, not take 400 MB.
TEST(FuzzReplay, TrackClaimingHoursIsNotDecodedIntoASample) {
    fuzz_start();
    Bytes b = read_all(std::string(FUZZ_REGRESS_DIR) + "/ogg_track/claims_100M_frames.bin");
    ASSERT_GT(b.size(), 0u);
    ASSERT_LT(b.size(), 8192u);
    OggTrack* t = ogg_track_open_memory(b.data(), (int)b.size());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ogg_track_decode_to_sample(t), nullptr);
    ogg_track_destroy(t);
}
#endif
