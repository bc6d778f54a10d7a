// One draw pass of 64 sprites on a 640 x 480 x 16 memory back buffer, beside
// a plain full-buffer blit measured in the same run: the draw pass should
// cost a small multiple of the blit.
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <errno.h>

#include "bench_figures.h"
#include "engine.h"

namespace {

// A process that stays put and never ends: its body only yields, so the 64 draw list entries stay
// the same through every measured pass.
class sprite : public CPROCESS {
  public:
    sprite(int px, int py, int depth) {
        x = px;
        y = py;
        z = depth;
        collection = 1;
        graphic = 1;
        process_enter(this, "sprite");
    }
    void body() override {
        BODY_BEGIN;
        for (;;) frame_yield;
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}
};

void setup_once() {
    // The benchmarks share one set-up; a second run would add another 64 sprites and replace the
    // back buffer.
    static bool done = false;
    if (done) return;
    done = true;
    install_allegro(SYSTEM_NONE, &errno, atexit);
    // Must come before the bitmaps and makecol, which take their pixel format from the current
    // depth.
    set_color_depth(16);
    buffer_width = 640;
    buffer_height = 480;
    back_buffer = create_bitmap(640, 480);
    current_depth = 16;
    video_ready = 1;
    resources.regions[0] = {0, 0, 640, 480};
    // A 32 x 32 sprite with a transparent border, like the game's.
    BITMAP* b = create_bitmap(32, 32);
    clear_to_color(b, bitmap_mask_color(b));
    circlefill(b, 16, 16, 14, makecol(200, 120, 40));
    store_graphic(&resources.collections[0], 1, b);
    // Eight columns by eight rows, each with its own z. The last, i = 63, lands at x = 20 + 7 * 75
    // = 545, y = 20 + 7 * 58 = 426, so no sprite is clipped.
    for (int i = 0; i < 64; i++) new sprite(20 + (i % 8) * 75, 20 + (i / 8) * 58, i);
    flush_spawn_queue(&engine);
    maintain_lists(&engine);
    snapshot_draw_list(&process_table);
    run_bodies(&engine);  // every sprite reaches its frame point
    // Repeated after the bodies have run, so that the snapshot draw_pass works from reflects the
    // lists as that run left them.
    flush_spawn_queue(&engine);
    maintain_lists(&engine);
    snapshot_draw_list(&process_table);
}

void BM_FullBufferBlit(benchmark::State& state) {
    setup_once();
    BITMAP* source = create_bitmap(640, 480);
    clear_to_color(source, makecol(10, 20, 30));
    for (auto _ : state) {
        blit(source, back_buffer, 0, 0, 0, 0, 640, 480);
        benchmark::ClobberMemory();
    }
    destroy_bitmap(source);
}
BENCHMARK(BM_FullBufferBlit);

void BM_DrawPass64Sprites(benchmark::State& state) {
    setup_once();
    // Bodies, list upkeep and clearing stay out of the loop; each pass redraws the same snapshot
    // over the last picture.
    for (auto _ : state) {
        draw_pass(&engine);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawPass64Sprites);

void BM_DrawPass64TranslucentSprites(benchmark::State& state) {
    setup_once();
    for (int s = process_table.draw_snapshot.first_slot; s != -1;
         s = process_table.draw_snapshot.next_slot[s])
        process_table.slots[s]->flags = FLAG_TRANSLUCENT;
    for (auto _ : state) {
        draw_pass(&engine);
        benchmark::ClobberMemory();
    }
    // The sprites outlive this function, and a later plain pass would otherwise be measured
    // translucent.
    for (int s = process_table.draw_snapshot.first_slot; s != -1;
         s = process_table.draw_snapshot.next_slot[s])
        process_table.slots[s]->flags = 0;
}
BENCHMARK(BM_DrawPass64TranslucentSprites);

}  // namespace

int main(int argc, char** argv) {
    // Benchmarks are looked up by function name, so these strings must match. A target of 0 prints
    // no verdict.
    std::vector<bench::Figure> figures = {
        {"draw pass, 64 sprites", bench::FIGURE_RATIO, "BM_DrawPass64Sprites", "BM_FullBufferBlit",
         0, "full-buffer blits", 0, true, false, NULL},
        {"draw pass, 64 translucent", bench::FIGURE_RATIO, "BM_DrawPass64TranslucentSprites",
         "BM_FullBufferBlit", 0, "full-buffer blits", 0, true, false, NULL},
    };
    return bench::run_with_figures(argc, argv, figures);
}
