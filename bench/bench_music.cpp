// The music refill: CPU time to decode one second of the game's song into
// the audio stream, as a share of that one second of real time. The song is
// DAT/Niv1.ogg, handed to the feed player whole as the game does, played
// with the game's 32768-byte buffer; a sound driver whose voices only move
// when told makes every refill due on demand.
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <errno.h>
#include <stdio.h>
#include <time.h>

#include <vector>

#include "bench_figures.h"
#include "ogg_feed.h"
#include "test_digi.h"

namespace {

std::vector<unsigned char> song;

bool start() {
    static bool ok = false, done = false;
    if (done) return ok;
    done = true;
    install_allegro(SYSTEM_NONE, &errno, atexit);
    if (!test_digi_install()) return false;
    FILE* f = fopen(DAT_DIR "/Niv1.ogg", "rb");
    if (!f) return false;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) song.insert(song.end(), buf, buf + n);
    fclose(f);
    ok = !song.empty();
    return ok;
}

double thread_cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

OggFeed* start_song() {
    OggFeed* f = ogg_feed_create(song.data(), (int)song.size(), -1);
    if (f && ogg_feed_play_at_speed(f, 32768, 80, 128, 1000) != 0) {
        ogg_feed_destroy(f);
        return NULL;
    }
    return f;
}

// One iteration is one refill of one stream buffer; the figure is the CPU
// time of the refills over the seconds of sound they decoded.
void BM_MusicRefill(benchmark::State& state) {
    if (!start()) {
        state.SkipWithError("no song or no sound driver");
        return;
    }
    OggFeed* f = start_song();
    if (!f) {
        state.SkipWithError("the song does not play");
        return;
    }
    const double frame_bytes = 2.0 * (ogg_feed_is_stereo(f) ? 2 : 1);
    const double rate = ogg_feed_sample_rate(f);
    double cpu = 0, sound_seconds = 0;
    for (auto _ : state) {
        if (!f->stream) {  // the song ended: from the start again, untimed
            state.PauseTiming();
            ogg_feed_destroy(f);
            f = start_song();
            state.ResumeTiming();
            if (!f) break;
        }
        stream_make_due(f->stream);
        int bytes = f->stream_buffer_bytes;
        double t0 = thread_cpu_seconds();
        int r = ogg_feed_refill(f);
        cpu += thread_cpu_seconds() - t0;
        if (r == 0) sound_seconds += bytes / frame_bytes / rate;
    }
    state.counters["sound_s"] = sound_seconds;
    state.counters["cpu_share_pct"] = sound_seconds > 0 ? 100 * cpu / sound_seconds : -1;
    ogg_feed_destroy(f);
}
BENCHMARK(BM_MusicRefill);

}  // namespace

int main(int argc, char** argv) {
    std::vector<bench::Figure> figures = {
        {"music refill, CPU per second", bench::FIGURE_COUNTER, "BM_MusicRefill", NULL, 0,
         "% of real time", 1, false, true, "cpu_share_pct"},
    };
    return bench::run_with_figures(argc, argv, figures);
}
