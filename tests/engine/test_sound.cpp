// Sound effects without a sound driver: loading real WAV files that Debian's
// alsa-utils installs, ids, and silence everywhere else. Playing for real is
// tested end to end with an ALSA file device.
#include <glob.h>

#include "media_test_util.h"

namespace {

// Loads installed WAV files and checks the ids, sample records and return values that follow, with
// no driver running. The paths found here are kept in wavs by the fixture and handed to
// load_sound, whose id n stands for resources.sounds[n - 1]. The tests expect the first load to
// give id 1, so they need an empty sound table at the start. sound_installed stays 0 except where
// the last test raises it to reach the argument checks.
std::vector<std::string> alsa_wavs() {
    std::vector<std::string> out;
    glob_t g;
    if (glob("/usr/share/sounds/alsa/*.wav", 0, NULL, &g) == 0)
        for (size_t i = 0; i < g.gl_pathc; i++) out.push_back(g.gl_pathv[i]);
    // The paths were copied into strings, so glob's own list can go.
    globfree(&g);
    return out;
}

class SoundTest : public MediaTest {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        sound_installed = 0;
        wavs = alsa_wavs();
        // A fatal failure in SetUp makes the test body be skipped, so wavs[0] and wavs[1] are safe
        // to index there.
        ASSERT_GE(wavs.size(), 3u) << "alsa-utils installs its test sounds there";
    }
    std::vector<std::string> wavs;
};

TEST_F(SoundTest, RealWavFilesLoadWithoutASoundDriver) {
    int id = 1;
    for (const std::string& w : wavs) {
        // The loop flag alternates 1, 0, 1 with the id, so both values are checked.
        int got = load_sound(w.c_str(), (int8_t)(id % 2));
        ASSERT_EQ(got, id) << w;
        SAMPLE* s = resources.sounds[got - 1].sample;
        ASSERT_TRUE(s);
        EXPECT_GT(s->len, 1000u) << w;
        EXPECT_GE(s->freq, 8000) << w;
        EXPECT_TRUE(s->bits == 8 || s->bits == 16) << w;
        EXPECT_EQ(resources.sounds[got - 1].loop, id % 2);
        id++;
    }
}

TEST_F(SoundTest, IdsAreReusedLastFreedFirst) {
    for (int i = 1; i <= 4; i++) ASSERT_EQ(load_sound(wavs[0].c_str(), 0), i);
    unload_sound(3);
    EXPECT_EQ(resources.sounds[2].sample, (SAMPLE*)NULL);
    unload_sound(3);  // empty slot: not pushed twice
    unload_sound(0);
    unload_sound(1025);
    EXPECT_EQ(resources.free_sound_ids.top, 1);
    // The freed id 3 is used first; with the stack empty again, the next load takes the new id 5.
    EXPECT_EQ(load_sound(wavs[1].c_str(), 0), 3);
    EXPECT_EQ(load_sound(wavs[1].c_str(), 0), 5);

    // Moves the count next to the limit without loading a thousand files.
    resources.sound_count = 1023;
    EXPECT_EQ(load_sound(wavs[0].c_str(), 0), 1024);
    EXPECT_EQ(load_sound(wavs[0].c_str(), 0), 0);  // the 1025th
    EXPECT_EQ(resources.sound_count, 1024);
}

TEST_F(SoundTest, FilesThatAreNoSoundFailQuietly) {
    EXPECT_EQ(load_sound(NULL, 0), 0);
    EXPECT_EQ(load_sound("/nonexistent.wav", 0), 0);
    TempFile empty(Bytes{}, "empty.wav");
    EXPECT_EQ(load_sound(empty.path(), 0), 0);
    TempFile junk(Bytes(300, 0x5A), "junk.wav");
    EXPECT_EQ(load_sound(junk.path(), 0), 0);
    // A failed load must not use up an id.
    EXPECT_EQ(resources.sound_count, 0);
}

TEST_F(SoundTest, WithoutSoundNothingPlaysAndNothingFails) {
    int id = load_sound(wavs[0].c_str(), 1);
    ASSERT_EQ(id, 1);
    EXPECT_EQ(play_sound(id, 255, 128), -1);
    EXPECT_EQ(play_sound_panned(id, 255, 128, 0), -1);
    stop_sound(id);
    stop_sound(-1);
    for (int v : {-1, 0, 1, 255, 256, 100000}) EXPECT_EQ(is_voice_playing(v), 0);
    // Bad arguments are refused before anything else.
    sound_installed = 1;
    EXPECT_EQ(play_sound(0, 255, 128), -1);
    EXPECT_EQ(play_sound(1025, 255, 128), -1);
    EXPECT_EQ(play_sound(id, 0, 128), -1);
    EXPECT_EQ(play_sound(id, 255, 0), -1);
    // Id 2 is in range but was never loaded.
    EXPECT_EQ(play_sound(2, 255, 128), -1);  // empty slot
    EXPECT_EQ(play_sound_panned(id, 256, 128, 0), -1);
    EXPECT_EQ(play_sound_panned(id, 255, 512, 0), -1);
    EXPECT_EQ(is_voice_playing(-1), 0);
    EXPECT_EQ(is_voice_playing(256), 0);
    sound_installed = 0;
}

}  // namespace
