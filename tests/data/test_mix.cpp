// The mix of the built sounds: every effect, at the volume and pitch the
// game plays it, heard clearly over the level tune at its volume 80, and
// never so loud that the two together clip.
//
// How the sounds are mixed, as the engine sets Allegro up (volume per voice
// 0, every effect centred, the tune a centred stereo stream): each channel
// gets a voice's samples times volume / 256, the voices add up, and the sum
// clips at full scale. A mono effect goes into both channels at that level.
// (Measured through Allegro's ALSA driver: a half-scale square at volume
// 255, 80 and 15 comes out at 0.996, 0.312 and 0.059 of its level, a mono
// and a stereo voice alike.) So an effect is compared with the tune channel
// for channel, both scaled by their volumes.
#include <math.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>

#include "data_test_util.h"

namespace {

const double WINDOW_SEC = 0.05;  // the span a level is measured over
const int MUSIC_VOLUME = 80;
const double FULL_SCALE = 32768;
const int FRAMES_PER_SECOND = 30;  // the game's frame rate

// The ways the game plays an effect (grep play_sound in game/): a volume,
// and every frequency it is played at (128 is the recorded pitch).
struct Play {
    const char* file;
    int volume;
    std::vector<int> frequencies;
    bool every_frame;  // the jump tone starts again in each frame of a jump
    const char* what;
};
const Play PLAYS[] = {
    {"disp.wav", 180, {128, 138, 148, 158}, false, "a shot, by weapon level"},
    {"romp.wav", 200, {128}, false, "a block breaks"},
    {"come.wav", 200, {128}, false, "a shot pickup"},
    {"vida.wav", 250, {128}, false, "a heart"},
    {"anda.wav", 150, {200}, false, "a footstep"},
    {"anda.wav", 255, {128}, false, "a hit on a walker"},
    {"salt.wav", 15, {100, 110, 120, 130, 140, 150, 160, 170}, true, "a jump, by height"},
    {"ripp.wav", 255, {128}, false, "game over"},
    {"mue1.wav", 255, {128}, false, "the player dies"},
    {"mue2.wav", 200, {128}, false, "a patroller dies"},
    {"mue2.wav", 255, {128}, false, "the frog king dies"},
    {"mue3.wav", 255, {128}, false, "a frog or a spider dies"},
    {"paja.wav", 150, {128}, false, "a bird chirps"},
    {"paja.wav", 200, {80}, false, "a hit on a bird"},
};

struct Song {
    double median_rms = 0, peak = 0;  // per channel, at volume 80
};

// The tune decoded whole: the median level of its 50-ms blocks and its peak.
bool measure_song(Song* out) {
    OggVorbis_File vf;
    if (ov_fopen(dat("Niv1.ogg").c_str(), &vf) != 0) return false;
    vorbis_info* vi = ov_info(&vf, -1);
    const long block = (long)(vi->rate * WINDOW_SEC) * vi->channels;
    std::vector<double> levels;
    double sum = 0, peak = 0;
    long in_block = 0;
    char buf[16384];
    int section;
    long n;
    while ((n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0) {
        const int16_t* s = (const int16_t*)buf;
        for (long i = 0; i < n / 2; i++) {
            sum += (double)s[i] * s[i];
            peak = std::max(peak, fabs((double)s[i]));
            if (++in_block == block) {
                levels.push_back(sqrt(sum / block));
                sum = 0;
                in_block = 0;
            }
        }
    }
    ov_clear(&vf);
    if (n < 0 || levels.empty()) return false;
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    const double gain = MUSIC_VOLUME / 256.0;
    out->median_rms = levels[levels.size() / 2] * gain;
    out->peak = peak * gain;
    return true;
}

struct Heard {
    double loudest_rms = 0, peak = 0;  // at the volume it is played at
};

// An effect as it comes out of the mixer: resampled to its pitch (Allegro
// plays frequency * 1000 >> 7 per mille of the sample rate), started again
// every frame if the game plays it so (the voices add up), then its loudest
// 50 ms (a sound shorter than that among silence).
bool measure_effect(const Play& p, int frequency, Heard* out) {
    SAMPLE* s = load_sample(dat(p.file).c_str());
    if (!s || s->bits != 16 || s->stereo) return false;
    const uint16_t* d = (const uint16_t*)s->data;
    std::vector<double> src(s->len);
    for (unsigned long i = 0; i < s->len; i++) src[i] = (double)d[i] - 0x8000;
    const double speed = ((frequency * 1000) >> 7) / 1000.0;
    const int freq = s->freq;
    destroy_sample(s);
    // Out at the sample's own rate, speed times faster.
    size_t len = (size_t)(src.size() / speed);
    std::vector<double> out_wave(len);
    for (size_t i = 0; i < len; i++) {
        double at = i * speed;
        size_t k = (size_t)at;
        double f = at - k, next = k + 1 < src.size() ? src[k + 1] : 0;
        out_wave[i] = src[k] * (1 - f) + next * f;
    }
    if (p.every_frame) {
        const size_t period = (size_t)lround((double)freq / FRAMES_PER_SECOND);
        std::vector<double> train(period * 10 + len, 0.0);
        for (size_t start = 0; start + len <= train.size(); start += period)
            for (size_t i = 0; i < len; i++) train[start + i] += out_wave[i];
        out_wave.swap(train);
    }
    const size_t window = (size_t)lround(freq * WINDOW_SEC);
    out_wave.resize(std::max(out_wave.size(), window), 0.0);
    const double gain = p.volume / 256.0;
    double sum = 0, best = 0, peak = 0;
    for (size_t i = 0; i < out_wave.size(); i++) {
        sum += out_wave[i] * out_wave[i];
        if (i >= window) sum -= out_wave[i - window] * out_wave[i - window];
        if (i + 1 >= window) best = std::max(best, sum);
        peak = std::max(peak, fabs(out_wave[i]));
    }
    out->loudest_rms = sqrt(std::max(best, 0.0) / window) * gain;
    out->peak = peak * gain;
    return true;
}

TEST(Mix, EveryEffectSitsClearlyAboveTheTuneWithoutClipping) {
    start_allegro();
    Song song;
    ASSERT_TRUE(measure_song(&song));
    ASSERT_GT(song.median_rms, 0);
    printf("song at volume 80: median %.0f, peak %.0f\n", song.median_rms, song.peak);
    printf("%-10s %4s %4s %8s %10s\n", "effect", "vol", "freq", "dB", "peak sum");
    for (const Play& p : PLAYS)
        for (int frequency : p.frequencies) {
            SCOPED_TRACE(std::string(p.file) + " at " + std::to_string(frequency) + ", " + p.what);
            Heard h;
            ASSERT_TRUE(measure_effect(p, frequency, &h));
            const double db = 20 * log10(h.loudest_rms / song.median_rms);
            const double peak_sum = (h.peak + song.peak) / FULL_SCALE;
            printf("%-10s %4d %4d %+8.1f %10.2f  %s\n", p.file, p.volume, frequency, db, peak_sum,
                   p.what);
            EXPECT_GE(db, 0.0) << "lost under the tune";
            EXPECT_LE(db, 10.0) << "drowns the tune";
            EXPECT_LT(peak_sum, 1.0) << "clips over the tune's peak";
        }
}

}  // namespace
