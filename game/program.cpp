#include "program.h"

#include <allegro.h>

#include "engine.h"
#include "level.h"
#include "state.h"

// ---------------------------------------------------------------- files

void load_game_files() {
    fpg_intro = load_fpg("DAT/Int.fpg");
    fpg_player = load_fpg("DAT/Pro.fpg");
    fpg_hud = load_fpg("DAT/Mar.fpg");
    fpg_enemies = load_fpg("DAT/Dra.fpg");
    fpg_bubbles = load_fpg("DAT/Boc.fpg");
    fpg_weapons = load_fpg("DAT/Arm.fpg");
    fpg_objects = load_fpg("DAT/Obj.fpg");
    fpg_numbers = load_fpg("DAT/Num.fpg");
    sound_shot = load_sound("DAT/disp.wav", 0);
    sound_break = load_sound("DAT/romp.wav", 0);
    sound_pickup = load_sound("DAT/come.wav", 0);
    sound_life = load_sound("DAT/vida.wav", 0);
    sound_step = load_sound("DAT/anda.wav", 0);
    sound_jump = load_sound("DAT/salt.wav", 0);
    sound_game_over = load_sound("DAT/ripp.wav", 0);
    sound_player_death = load_sound("DAT/mue1.wav", 0);
    sound_enemy_death_a = load_sound("DAT/mue2.wav", 0);
    sound_enemy_death_b = load_sound("DAT/mue3.wav", 0);
    sound_bird = load_sound("DAT/paja.wav", 0);
}

// ---------------------------------------------------------------- the root

vexo_program::vexo_program() : wait_count(0) {
    process_enter_root(this, "vexo_program");
}

void vexo_program::body() {
    BODY_BEGIN;
    request_color_depth(16);
    set_frame_rate(30);
    request_display_kind(DISPLAY_WINDOWED);
    set_window_title(WINDOW_TITLE);
    set_video_mode(ROOT_VIDEO_MODE);
    add_text(0, TITLE_X, TITLE_Y, 4, STARTUP_QUESTION);

    // Tested before the first frame point too; P wins over V.
    for (;;) {
        if (engine.last_scancode == KEY_P) {
            // Already full screen when the desktop is no larger: nothing changes then.
            request_display_kind(DISPLAY_FULLSCREEN);
            set_video_mode(ROOT_VIDEO_MODE);
            break;
        }
        if (engine.last_scancode == KEY_V) break;
        frame_yield;
    }
    remove_text(-1);

    wait_count = 1;
    while (wait_count <= ANSWER_PAUSE) {
        frame_yield;
        wait_count += 1;
    }

    // A file that fails leaves id 0, which names nothing; the game goes on.
    load_game_files();

    set_region(1, 0, 0, 640, 320);    // play area
    set_region(2, 0, 321, 640, 480);  // display; its lower edge is clipped by the picture
    lives = 9;
    fpg_level = load_fpg("DAT/Niv01.fpg");
    new intro;
    music_volume = 80;
    // A missing or refused file leaves the buffer's -1, -1, -1.
    load_data_file("DAT/Ini.dat", ini_buffer, (int)sizeof ini_buffer);
    for (int i = 0; i < 3; i++) ini_values[i] = ini_buffer[i];
    game_phase = 0;
    level_number = 0;

    // Runs last in every frame, so a request made by any body this frame is
    // served in this same frame.
    for (;;) {
        if (game_phase == 1 && level_number >= 0 && level_number <= 2) {
            game_phase = 2;
            close_scroll(0);
            kill_all_others(this);
            if (level_number == 0) lives = 9;
            new niv_ini(1);
        }
        frame_yield;
    }
    BODY_END;
}

// ---------------------------------------------------------------- title pictures

intro::intro() : fade_level(0) {
    process_enter(this, "intro");
}

void intro::body() {
    BODY_BEGIN;
    collection = fpg_intro;
    graphic = 2;
    x = TITLE_X;
    y = TITLE_Y;
    flags = FLAG_TRANSLUCENT;

    // Pictures 2, 1, 3; the last one is held twice as long.
    for (;;) {
        fade_level = 1;
        while (fade_level <= 255) {
            set_translucency_level(fade_level);
            frame_yield;
            fade_level += 10;
        }
        fade_level = 1;
        while (fade_level <= 255) {
            frame_yield;
            fade_level += graphic == 3 ? 5 : 10;
        }
        fade_level = 255;
        while (fade_level > 0) {
            set_translucency_level(fade_level);
            frame_yield;
            fade_level -= 10;
        }
        fade_level = 1;
        while (fade_level <= 255) {
            frame_yield;
            fade_level += 10;
        }
        if (graphic == 3) break;
        graphic = graphic == 2 ? 1 : 3;
    }

    // The root, which runs after us, starts the first level in this frame.
    game_phase = 1;
    level_number = 1;
    unload_fpg(fpg_intro);
    send_signal(this, STATUS_DEAD);
    status = STATUS_DEAD;
    BODY_END;
}

// ---------------------------------------------------------------- title card

niv_ini::niv_ini(int level_) : fade_level(0), level(level_) {
    process_enter(this, "niv_ini");
}

void niv_ini::body() {
    BODY_BEGIN;
    priority = 9;
    collection = fpg_hud;
    graphic = level + 11;
    x = TITLE_X;
    y = TITLE_Y;
    flags = FLAG_TRANSLUCENT;

    fade_level = 1;
    while (fade_level <= 255) {
        set_translucency_level(fade_level);
        frame_yield;
        fade_level += 10;
    }
    fade_level = 1;
    while (fade_level <= 255) {
        frame_yield;
        fade_level += 10;
    }
    fade_level = 255;
    while (fade_level > 0) {
        set_translucency_level(fade_level);
        frame_yield;
        fade_level -= 10;
    }
    fade_level = 1;
    while (fade_level <= 255) {
        frame_yield;
        fade_level += 10;
    }

    // Its child takes the root as parent when this card is removed.
    new nivel1;
    status = STATUS_DEAD;
    BODY_END;
}
