/*
 * Copies Allegro's mouse and joystick state into global records once per frame and pushes the
 * program's own changes to the pointer back to Allegro. The mouse update first applies a position
 * or speed that differs from the last applied one, then reads the device and works out where the
 * pointer graphic is drawn. Joysticks must be initialised before their updates do anything, and
 * their button buffers belong to this module until they are freed.
 */
#include "input.h"

#include <allegro.h>
#include <stdlib.h>

#include "core.h"
#include "draw.h"
#include "process.h"
#include "resources.h"

// Wanted and applied speed both start at 2, and positions match too, so the first update sends
// nothing to Allegro unless the program has changed them.
CMOUSE mouse_state = {0, 0, 0, 1, -512, 0, 100, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 2};
CJOYSTICK joysticks[MAX_ENGINE_JOYSTICKS];
uint8_t joystick_ready = 0;

namespace {

// The Linux driver never asks for calibration; a driver that always did
// must not hold the start-up forever.
const int MAX_CALIBRATION_STEPS = 16;

int joystick_count() {
    return num_joysticks < MAX_ENGINE_JOYSTICKS ? num_joysticks : MAX_ENGINE_JOYSTICKS;
}

// Takes the graphic's top-left corner through the size and turn about the pointer and keeps the
// distance. With x = 100, point 0 at 8 and size 200, the corner goes from 92 to 84, an offset of
// -16. A missing graphic leaves the old offsets.
void update_pointer_offsets(CMOUSE* m) {
    CGRAPHIC* g = find_graphic(&resources, m->collection, m->graphic);
    if (!g || !g->bitmap) return;
    // No point, or point 0 marked not set: the pointer's corner is its handle.
    if (!use_control_points || g->point_count <= 0 || !g->points || g->points[0] == 0xFFFF) {
        m->draw_offset_x = m->draw_offset_y = 0;
        return;
    }
    int px = g->points[0], py = g->points[1];
    int cx = (m->flags == 1 || m->flags == 2) ? g->bitmap->w - px : px;
    int cy = py;
    int64_t ox = (int64_t)m->x - cx, oy = (int64_t)m->y - cy;
    if (m->size != 100) {
        ox = ((int64_t)(100 - m->size) * m->x + ox * m->size) / 100;
        oy = ((int64_t)(100 - m->size) * m->y + oy * m->size) / 100;
    }
    int a = m->angle / 1000;
    if (m->flags == 2 || m->flags == 3) a += 180;
    a %= 360;
    if (a < 0) a += 360;
    if (a != 0) {
        double s = sine_table[a], c = cosine_table[a];
        double rx = (double)(ox - m->x), ry = (double)(oy - m->y);
        ox = (int64_t)(m->x + rx * c - ry * s + 0.5);
        oy = (int64_t)(m->y + rx * s + ry * c + 0.5);
    }
    m->draw_offset_x = (int)(ox - m->x);
    m->draw_offset_y = (int)(oy - m->y);
}

}  // namespace

void update_mouse() {
    CMOUSE* m = &mouse_state;
    poll_mouse();
    // This must come before mouse_x and mouse_y are read, or the program's new position would be
    // overwritten by the old one.
    if (m->x != m->applied_x || m->y != m->applied_y) position_mouse(m->x, m->y);
    if (m->speed != m->applied_speed) {
        set_mouse_speed(m->speed, m->speed);
        m->applied_speed = m->speed;
    }
    m->x = m->applied_x = mouse_x;
    m->y = m->applied_y = mouse_y;
    int b = mouse_b;
    m->left = (uint8_t)(b & 1);
    m->right = (uint8_t)(b & 2);
    m->middle = (uint8_t)(b & 4);
    update_pointer_offsets(m);
}

void init_joysticks() {
    // On failure joystick_ready stays 0 and update_joysticks returns at once.
    if (install_joystick(JOY_TYPE_AUTODETECT) != 0) return;
    joystick_ready = 1;
    for (int i = 0; i < joystick_count(); i++) {
        int n = joy[i].num_buttons;
        // Cleared memory makes every button read as released until the first update.
        joysticks[i].buttons = n > 0 ? (uint8_t*)calloc((size_t)n, 1) : NULL;
        for (int step = 0; step < MAX_CALIBRATION_STEPS && (joy[i].flags & JOYFLAG_CALIBRATE);
             step++) {
            calibrate_joystick_name(i);
            if (calibrate_joystick(i) != 0) break;
        }
    }
}

void update_joysticks() {
    if (!joystick_ready) return;
    poll_joystick();
    for (int i = 0; i < joystick_count(); i++) {
        CJOYSTICK* j = &joysticks[i];
        j->left = (uint8_t)joy[i].stick[0].axis[0].d1;
        j->right = (uint8_t)joy[i].stick[0].axis[0].d2;
        j->up = (uint8_t)joy[i].stick[0].axis[1].d1;
        j->down = (uint8_t)joy[i].stick[0].axis[1].d2;
        // A joystick whose buffer could not be made reports no buttons.
        int n = j->buttons ? joy[i].num_buttons : 0;
        j->button_count = (uint8_t)n;
        for (int b = 0; b < n; b++) j->buttons[b] = (uint8_t)joy[i].button[b].b;
    }
}

void free_joysticks() {
    // Goes over all the slots, not just the connected sticks; free accepts NULL. Resetting the
    // pointer makes a second call harmless and a later update report no buttons.
    for (int i = 0; i < MAX_ENGINE_JOYSTICKS; i++) {
        free(joysticks[i].buttons);
        joysticks[i].buttons = NULL;
    }
}
