// A small program of processes on the real engine, for the end-to-end tests:
//   media_e2e scroll DIR   writes a 16-bit collection into DIR, loads it,
//                          scrolls a picture in region 1 with a front plane,
//                          a process in scroll coordinates and a text item,
//                          prints "ready" once the scroll has stopped, then
//                          every change of the mouse record, and runs until
//                          ESC; a held left button makes it move the pointer.
//   media_e2e sound WAV    plays the sound through the installed driver,
//                          checks volume, pitch, looping and stopping, and
//                          prints what it found.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine.h"
#include "formats.h"

namespace {

std::string data_dir;

// A colour in the collection file's 16-bit layout: red low, blue high.
uint16_t file_color(int r, int g, int b) {
    return (uint16_t)((r >> 3) | ((g >> 2) << 5) | ((b >> 3) << 11));
}

void add_record(std::vector<uint8_t>& out, int code, int w, int h, int cx, int cy,
                uint16_t (*pixel)(int x, int y)) {
    size_t at = out.size();
    out.resize(at + FPG_REC_HEADER_SIZE + 4 + (size_t)w * h * 2, 0);
    uint8_t* r = out.data() + at;
    put_le_u32(r + FPG_REC_CODE, (uint32_t)code);
    put_le_u32(r + FPG_REC_WIDTH, (uint32_t)w);
    put_le_u32(r + FPG_REC_HEIGHT, (uint32_t)h);
    put_le_u32(r + FPG_REC_POINT_COUNT, 1);
    put_le_u16(r + FPG_REC_HEADER_SIZE, (uint16_t)cx);
    put_le_u16(r + FPG_REC_HEADER_SIZE + 2, (uint16_t)cy);
    uint8_t* px = r + FPG_REC_HEADER_SIZE + 4;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) put_le_u16(px + 2 * ((size_t)y * w + x), pixel(x, y));
}

// The back picture: twenty bands of 64 pixels, band k with red 12 k, green
// 255 on odd bands, blue 128.
uint16_t band(int x, int) {
    int k = x / 64;
    return file_color(12 * k, k % 2 ? 255 : 0, 128);
}
// The front plane: transparent but for a black bar across rows 150 to 159.
uint16_t bar(int, int y) {
    return y >= 150 && y < 160 ? file_color(0, 0, 0) : (uint16_t)FPG16_TRANSPARENT;
}
uint16_t yellow(int, int) {
    return file_color(255, 255, 0);
}

int write_collection(const char* path) {
    std::vector<uint8_t> out(FPG16_RECORDS_OFFSET, 0);
    memcpy(out.data(), FPG16_MAGIC, FPG_MAGIC_SIZE);
    add_record(out, 1, 1280, 320, 0, 0, band);
    add_record(out, 2, 200, 320, 0, 0, bar);
    add_record(out, 3, 32, 32, 16, 16, yellow);
    FILE* f = fopen(path, "wb");
    if (!f) return 0;
    fwrite(out.data(), 1, out.size(), f);
    fclose(f);
    return 1;
}

class marker : public CPROCESS {
  public:
    explicit marker(int c) : c_(c) { process_enter(this, "marker"); }
    void body() override {
        BODY_BEGIN;
        coord_space = COORDS_SCROLL;
        region = 1;
        collection = c_;
        graphic = 3;
        x = 720;  // world coordinates: 400 on screen once the scroll is at 320
        y = 100;
        z = 0;
        for (;;) frame_yield;
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}

  private:
    int c_;
};

class scroll_program : public CPROCESS {
  public:
    scroll_program() { process_enter_root(this, "scroll_program"); }
    void body() override {
        BODY_BEGIN;
        request_color_depth(16);
        request_display_kind(DISPLAY_WINDOWED);
        set_frame_rate(30);
        set_video_mode(8);
        set_window_title("media e2e");
        path = data_dir + "/Scroll.fpg";
        if (!write_collection(path.c_str())) {
            request_exit(NULL, 3);
            frame_yield;
        }
        coll = load_fpg(path.c_str());
        if (coll == 0) {
            fprintf(stderr, "load_fpg failed\n");
            request_exit(NULL, 4);
            frame_yield;
        }
        set_region(1, 0, 0, 640, 320);
        open_scroll(0, coll, 1, 2, 1, 0);
        add_text(0, 320, 400, 4, "- \xBF SCROLL ? -");
        new marker(coll);
        for (step = 0; step < 20; step++) {
            // Processes in scroll coordinates follow the front plane when
            // there is one: move both.
            scrolls[0].back_x += 16;
            scrolls[0].front_x += 16;
            frame_yield;
        }
        frame_yield;
        printf("ready back_x=%d flags=%d c16_recode=%d depth=%d\n", scrolls[0].back_x,
               scrolls[0].flags, c16_recode, current_depth);
        fflush(stdout);
        // Report the mouse record whenever it changes; once the left button
        // is seen held, move the pointer from here.
        for (;;) {
            if (mouse_state.x != seen_x || mouse_state.y != seen_y ||
                mouse_state.left != seen_left) {
                seen_x = mouse_state.x;
                seen_y = mouse_state.y;
                seen_left = mouse_state.left;
                printf("mouse %d %d %d\n", seen_x, seen_y, seen_left);
                fflush(stdout);
            }
            if (!warped && mouse_state.left) {
                mouse_state.x = 300;
                mouse_state.y = 200;
                warped = 1;
            }
            frame_yield;
        }
        BODY_END;
    }
    void draw_hook(BITMAP*) override {}

  private:
    int seen_x = -1, seen_y = -1, seen_left = -1, warped = 0;
    std::string path;
    int coll = 0;
    int step = 0;
};

// Waits up to ms milliseconds for the voice to stop; 1 when it did.
int wait_stopped(int voice, int ms) {
    for (int t = 0; t < ms; t += 10) {
        if (!is_voice_playing(voice)) return 1;
        rest(10);
    }
    return 0;
}

int run_sound(const char* wav) {
    engine_init(&engine);
    if (!sound_installed) {
        printf("no sound driver\n");
        return 2;
    }
    int once = load_sound(wav, 0), looped = load_sound(wav, 1);
    if (!once || !looped) {
        printf("load failed\n");
        return 3;
    }
    SAMPLE* s = resources.sounds[once - 1].sample;
    int fails = 0;
    auto check = [&](bool ok, const char* what) {
        printf("%s %s\n", ok ? "ok" : "FAIL", what);
        fails += !ok;
    };
    int v = play_sound(once, 400, 128);
    check(v >= 0, "play_sound gives a voice");
    check(voice_get_volume(v) == 255, "volume 400 plays at 255");
    check(voice_get_frequency(v) == s->freq, "frequency 128 is the sample's own rate");
    check(voice_get_pan(v) == 128, "play_sound is centred");
    check(is_voice_playing(v) == 1, "the voice is playing");
    check(wait_stopped(v, 10000), "a sound without loop ends by itself");

    v = play_sound(once, 200, 100);
    check(voice_get_frequency(v) == s->freq * 781 / 1000, "frequency 100 plays at 781 per mille");
    stop_sound(once);
    check(!is_voice_playing(v), "stop_sound stops it");
    check(play_sound_panned(once, 256, 128, 0) == -1, "volume 256 is volume 0");
    v = play_sound_panned(once, 300, 128, 300);  // volume 44, pan 44
    check(v >= 0 && voice_get_volume(v) == 44 && voice_get_pan(v) == 44,
          "low bytes of volume and pan");
    stop_sound(-1);
    check(!is_voice_playing(v), "stop_sound(-1) stops every sound");

    int len_ms = (int)((double)s->len * 1000 / s->freq);
    v = play_sound(looped, 255, 255);
    rest(len_ms + 300);
    check(is_voice_playing(v) == 1, "a looped sound keeps playing past its end");
    stop_sound(looped);
    check(!is_voice_playing(v), "until it is stopped");

    // Something for the capture: the whole sound at full volume.
    v = play_sound(once, 255, 128);
    wait_stopped(v, 10000);
    printf("done %d failures\n", fails);
    return fails ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    engine.argc = argc;
    engine.argv = argv;
    if (argc == 3 && strcmp(argv[1], "sound") == 0) {
        int rc = run_sound(argv[2]);
        destroy_resources(&resources);
        allegro_exit();
        return rc;
    }
    if (argc != 3 || strcmp(argv[1], "scroll") != 0) {
        fprintf(stderr, "usage: media_e2e scroll DIR | sound WAV\n");
        return 2;
    }
    data_dir = argv[2];
    engine_init(&engine);
    set_close_button_callback(request_quit);
    new scroll_program();
    engine_run(&engine);
    destroy_resources(&resources);
    engine_free_bitmaps(&engine);
    allegro_exit();
    return exit_code;
}
END_OF_MAIN()
