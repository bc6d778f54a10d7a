// The game's music functions without a sound card: every failure path gives
// its failure result, and a real Ogg Vorbis file makes a player.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <vector>

#include "../engine/irregular_files.h"
#include "game_music.h"
#include "harness.h"
#include "ogg_feed.h"

namespace {

const char* real_ogg() {
    static const char* candidates[] = {"DAT/Niv1.ogg",
                                       "/usr/share/sounds/freedesktop/stereo/bell.oga",
                                       "/usr/share/sounds/freedesktop/stereo/complete.oga"};
    for (const char* p : candidates)
        if (access(p, R_OK) == 0) return p;
    return NULL;
}

TEST(GameMusic, NullAndUnreadableGiveTheFailureResults) {
    game_test::reset();
    EXPECT_EQ(music_load(NULL), nullptr);
    EXPECT_EQ(music_load("DAT/no-such-music.ogg"), nullptr);
    EXPECT_EQ(music_load("/"), nullptr);  // a folder: no length
    EXPECT_EQ(music_play(NULL, 80), -1);
    EXPECT_EQ(music_is_playing(NULL), 0);
    music_stop(NULL);
    music_adjust(NULL, 80, 128);
    music_destroy(NULL);
}

TEST(GameMusic, FilesThatAreNotOggVorbisGiveNull) {
    game_test::reset();
    const std::vector<std::vector<unsigned char>> bodies = {
        {},                                   // empty
        {'O', 'g', 'g', 'S'},                 // a capture tag alone
        std::vector<unsigned char>(5000, 7),  // noise
    };
    std::string path = ::testing::TempDir() + "game_music_" + std::to_string(getpid());
    for (size_t i = 0; i < bodies.size(); i++) {
        SCOPED_TRACE(i);
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        if (!bodies[i].empty()) fwrite(bodies[i].data(), 1, bodies[i].size(), f);
        fclose(f);
        EXPECT_EQ(music_load(path.c_str()), nullptr);
    }
    remove(path.c_str());
}

TEST(GameMusic, ASpecialFileIsNoSong) {
    game_test::reset();
    IrregularFiles irregular(".ogg");
    ASSERT_TRUE(irregular.ok());
    for (const IrregularFiles::File& s : irregular.files()) {
        SCOPED_TRACE(s.kind);
        int r = run_in_child([&] { return music_load(s.path.c_str()) != nullptr; });
        EXPECT_NE(r, -1) << "music_load blocked";
        EXPECT_EQ(r, 0);
    }
}

TEST(GameMusic, SongsUpTo16MegabytesAreRead) {
    // A real song with zeros after it to the bound plays; one byte more and
    // the file is not read at all.
    game_test::reset();
    const char* song = real_ogg();
    if (!song) GTEST_SKIP() << "no Ogg Vorbis file on this machine";
    FILE* in = fopen(song, "rb");
    ASSERT_NE(in, nullptr);
    std::vector<unsigned char> bytes(1 << 20);
    size_t n = fread(bytes.data(), 1, bytes.size(), in);
    fclose(in);
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, bytes.size());
    std::string path = ::testing::TempDir() + "game_music_long_" + std::to_string(getpid());
    const long bound = 16 * 1024 * 1024;
    for (long length : {bound, bound + 1}) {
        SCOPED_TRACE(length);
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, n, f);
        fclose(f);
        ASSERT_EQ(truncate(path.c_str(), length), 0);  // sparse: no 16 MB written
        OggFeed* m = music_load(path.c_str());
        EXPECT_EQ(m != nullptr, length <= bound);
        music_destroy(m);
    }
    remove(path.c_str());
}

TEST(GameMusic, RealFilePlaysStopsAndGoesOn) {
    game_test::reset();
    const char* path = real_ogg();
    if (!path) GTEST_SKIP() << "no Ogg Vorbis file on this machine";
    OggFeed* m = music_load(path);
    ASSERT_NE(m, nullptr);
    // Without a sound card Allegro still hands out a silent voice.
    ASSERT_EQ(music_play(m, 336), 0);
    EXPECT_EQ(music_is_playing(m), 1);
    AUDIOSTREAM* s = ogg_feed_audio_stream(m);
    ASSERT_NE(s, nullptr);
    // A second play changes nothing.
    EXPECT_EQ(music_play(m, 200), 0);
    EXPECT_EQ(ogg_feed_audio_stream(m), s);
    music_stop(m);
    EXPECT_EQ(music_is_playing(m), 0);
    EXPECT_EQ(music_play(m, 80), 0);
    EXPECT_EQ(music_is_playing(m), 1);
    music_destroy(m);
}

}  // namespace
