// The sounds of DAT/: eleven plain PCM WAV effects loaded with Allegro's
// load_sample, the level tune decoded whole with libvorbisfile, and Ini.dat.
#include <math.h>
#include <vorbis/vorbisfile.h>

#include <set>

#include "data_test_util.h"

namespace {

struct Effect {
    const char* file;
    int min_ms, max_ms;
};
// Lengths by how each is played: the jump blip repeats every frame and
// fills a whole frame (33 ms) even at its highest pitch, 1.33 x; the step
// plays at 1.56 x its pitch once per 167-ms cycle; the dirge lasts while
// the gravestone rises.
const Effect EFFECTS[] = {
    {"disp.wav", 40, 150},  {"romp.wav", 300, 600}, {"come.wav", 200, 500},  {"vida.wav", 500, 1000},
    {"anda.wav", 30, 260},  {"salt.wav", 45, 80},   {"ripp.wav", 3000, 3500}, {"mue1.wav", 500, 1500},
    {"mue2.wav", 150, 800}, {"mue3.wav", 150, 800}, {"paja.wav", 200, 400},
};

TEST(Audio, EveryEffectIsPlainPcmAndLoads) {
    start_allegro();
    std::set<std::vector<uint8_t>> distinct;
    for (const Effect& e : EFFECTS) {
        std::vector<uint8_t> b = file_bytes(dat(e.file));
        ASSERT_GE(b.size(), 44u) << e.file;
        EXPECT_EQ(memcmp(b.data(), "RIFF", 4), 0) << e.file;
        EXPECT_EQ(memcmp(b.data() + 8, "WAVEfmt ", 8), 0) << e.file;
        EXPECT_EQ(le_u32(b.data() + 16), 16u) << e.file << ": fmt chunk size";
        EXPECT_EQ(le_u16(b.data() + 20), 1) << e.file << ": not PCM";
        distinct.insert(std::vector<uint8_t>(b.begin() + 44, b.end()));

        SAMPLE* s = load_sample(dat(e.file).c_str());
        ASSERT_NE(s, nullptr) << e.file;
        EXPECT_EQ(s->bits, 16) << e.file;
        EXPECT_FALSE(s->stereo) << e.file;
        int ms = (int)((long long)s->len * 1000 / s->freq);
        EXPECT_GE(ms, e.min_ms) << e.file;
        EXPECT_LE(ms, e.max_ms) << e.file;
        // Allegro keeps 16-bit samples unsigned: 0x8000 is silence.
        const uint16_t* d = (const uint16_t*)s->data;
        int peak = 0;
        for (unsigned long i = 0; i < s->len; i++) peak = std::max(peak, abs((int)d[i] - 0x8000));
        // (how loud each is against the tune: test_mix.cpp)
        EXPECT_GT(peak, 3000) << e.file << " is nearly silent";
        destroy_sample(s);
    }
    EXPECT_EQ(distinct.size(), 11u) << "two effects are the same sound";
}

TEST(Audio, TheSongDecodesForItsWholeLength) {
    std::vector<uint8_t> bytes = file_bytes(dat("Niv1.ogg"));
    ASSERT_FALSE(bytes.empty());
    EXPECT_LT(bytes.size(), 1024u * 1024u);
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen(dat("Niv1.ogg").c_str(), &vf), 0);
    EXPECT_EQ(ov_streams(&vf), 1);
    vorbis_info* vi = ov_info(&vf, -1);
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(vi->channels, 2);
    EXPECT_EQ(vi->rate, 44100);
    double seconds = ov_time_total(&vf, -1);
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 90.0);
    ogg_int64_t total = ov_pcm_total(&vf, -1), frames = 0;
    char buf[16384];
    int section;
    double energy = 0;
    long quiet_blocks = 0, blocks = 0;
    for (;;) {
        long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
        ASSERT_GE(n, 0) << "decode error at frame " << frames;
        if (n == 0) break;
        const int16_t* s = (const int16_t*)buf;
        double block = 0;
        for (long i = 0; i < n / 2; i++) block += (double)s[i] * s[i];
        energy += block;
        blocks++;
        quiet_blocks += block / (n / 2) < 100 * 100;
        frames += n / 4;
    }
    EXPECT_EQ(frames, total);
    EXPECT_GT(sqrt(energy / (frames * 2.0)), 1500.0) << "the song is too quiet";
    EXPECT_LT(quiet_blocks, blocks / 50) << "long silences inside the song";
    ov_clear(&vf);
}

TEST(Audio, IniDataIsThreeValuesTheLoaderTakes) {
    std::vector<uint8_t> b = file_bytes(dat("Ini.dat"));
    EXPECT_EQ(b.size(), 12u);
    int32_t buffer[8] = {-1, -1, -1, 0, 0, 0, 0, 0};
    ASSERT_EQ(load_data_file(dat("Ini.dat").c_str(), buffer, 32), 1);
    for (int i = 0; i < 3; i++) EXPECT_EQ(buffer[i], le_i32(b.data() + 4 * i));
}

}  // namespace
