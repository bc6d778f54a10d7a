// A small program of processes for the end-to-end test of the frame loop:
// its root opens mode 8 in a 16-bit window and shows one known sprite, a
// 64 x 48 picture yellow on the left and cyan on the right, centred on
// (320, 240). "close" as the first argument installs a quit confirmation
// that refuses the first request and accepts the second; "message" ends the
// run after 30 frames with the exit message "abc" and the exit status 3.
#include <allegro.h>
#include <stdio.h>
#include <string.h>

#include "engine.h"

static int confirm_calls = 0;

static int confirm_quit() {
    confirm_calls++;
    printf("confirm %d\n", confirm_calls);
    fflush(stdout);
    return confirm_calls >= 2;
}

class demo_root : public CPROCESS {
  public:
    demo_root() { process_enter_root(this, "demo_root"); }
    int frames = 0;
    int message_case = 0;
    void draw_hook(BITMAP*) override {}
    void body() override {
        BODY_BEGIN;
        request_color_depth(16);
        set_frame_rate(30);
        request_display_kind(DISPLAY_WINDOWED);
        set_window_title("loop demo");
        if (!set_video_mode(8)) {
            printf("no video mode\n");
            fflush(stdout);
        }
        make_sprite();
        x = 320;
        y = 240;
        for (;;) {
            frame_yield;
            frames++;
            if (frames == 30 && message_case) request_exit("abc", 3);
        }
        BODY_END;
    }
    void make_sprite() {
        BITMAP* b = create_bitmap(64, 48);
        if (!b) return;
        rectfill(b, 0, 0, 31, 47, makecol(255, 255, 0));
        rectfill(b, 32, 0, 63, 47, makecol(0, 255, 255));
        uint32_t n = append_graphic(&resources.system_graphics, b);
        if (n == 0) {
            destroy_bitmap(b);
            return;
        }
        graphic = SYSTEM_CODE_BASE + (int)n - 1;
        printf("mode %d depth %d kind %d\n", get_video_mode(), get_video_depth(),
               get_display_kind());
        fflush(stdout);
    }
};

int main(int argc, char** argv) {
    engine.argc = argc;
    engine.argv = argv;
    engine_init(&engine);
    set_close_button_callback(request_quit);
    if (argc > 1 && strcmp(argv[1], "close") == 0) set_quit_confirm_hook(confirm_quit);
    demo_root* root = new demo_root();
    root->message_case = argc > 1 && strcmp(argv[1], "message") == 0;
    engine_run(&engine);
    destroy_resources(&resources);
    engine_free_bitmaps(&engine);
    allegro_exit();
    printf("exit %d\n", exit_code);
    return exit_code;
}
END_OF_MAIN()
