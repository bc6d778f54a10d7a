// Mouse and joystick records: start values, the per-frame copy with no
// devices, the pointer offsets from the pointer graphic.
#include "media_test_util.h"

namespace {

class InputTest : public MediaTest {
  protected:
    void SetUp() override {
        MediaTest::SetUp();
        saved = mouse_state;
        use_control_points = 1;
    }
    void TearDown() override {
        mouse_state = saved;
        MediaTest::TearDown();
    }
    // A 16 x 16 pointer graphic at (collection 1, code 3) with points.
    void pointer_graphic(std::vector<uint16_t> pts) {
        uint16_t* p = NULL;
        if (!pts.empty()) {
            p = (uint16_t*)malloc(pts.size() * sizeof(uint16_t));
            memcpy(p, pts.data(), pts.size() * sizeof(uint16_t));
        }
        ASSERT_TRUE(store_graphic_with_points(&resources.collections[0], 3, create_bitmap(16, 16),
                                              p, (int)pts.size() / 2));
        mouse_state.collection = 1;
        mouse_state.graphic = 3;
    }
    CMOUSE saved;
};

TEST_F(InputTest, RecordsStartIdle) {
    EXPECT_EQ(saved.x, 0);
    EXPECT_EQ(saved.graphic, 0);
    EXPECT_EQ(saved.collection, 1);
    EXPECT_EQ(saved.z, -512);
    EXPECT_EQ(saved.size, 100);
    EXPECT_EQ(saved.applied_speed, 2);
    EXPECT_EQ(saved.speed, 2);
    EXPECT_EQ(saved.left | saved.middle | saved.right, 0);
    for (const CJOYSTICK& j : joysticks) {
        EXPECT_EQ(j.left | j.right | j.up | j.down | j.button_count, 0);
        EXPECT_EQ(j.buttons, (uint8_t*)NULL);
    }
}

TEST_F(InputTest, WithoutAMouseTheRecordReadsIdleAndTheSpeedIsAppliedOnce) {
    mouse_state.x = 120;  // a body moved the pointer
    mouse_state.y = 40;
    mouse_state.speed = 1;
    update_mouse();
    EXPECT_EQ(mouse_state.applied_speed, 1);
    // The record shows the pointer's real position: there is none.
    EXPECT_EQ(mouse_state.x, mouse_x);
    EXPECT_EQ(mouse_state.applied_x, mouse_state.x);
    EXPECT_EQ(mouse_state.y, mouse_y);
    EXPECT_EQ(mouse_state.left | mouse_state.middle | mouse_state.right, 0);
    update_mouse();
    EXPECT_EQ(mouse_state.applied_speed, 1);
}

TEST_F(InputTest, PointerOffsetsFollowPointFlagsSizeAndAngle) {
    pointer_graphic({4, 6, 1, 1});
    struct Case {
        int flags, size, angle, ox, oy;
    } cases[] = {
        {0, 100, 0, -4, -6},      {1, 100, 0, -12, -6},  // mirrored: the point from the right edge
        {2, 100, 0, 12, 6},  // mirrored vertically: the mirror turned half round
        {3, 100, 0, 4, 6},        {0, 200, 0, -8, -12},
        {0, 50, 0, -2, -3},       {0, 100, 90000, 6, -3},  // quarter turn; -4 + 0.5 truncates to -3
        {0, 100, -270000, 6, -3},                          // the same angle from the other side
        {0, 100, 360000, -4, -6},
    };
    for (const Case& c : cases) {
        mouse_state.flags = c.flags;
        mouse_state.size = c.size;
        mouse_state.angle = c.angle;
        update_mouse();
        EXPECT_EQ(mouse_state.draw_offset_x, c.ox) << c.flags << " " << c.size << " " << c.angle;
        EXPECT_EQ(mouse_state.draw_offset_y, c.oy) << c.flags << " " << c.size << " " << c.angle;
    }
}

TEST_F(InputTest, PointerWithoutAUsablePointUsesItsCorner) {
    pointer_graphic({});
    mouse_state.draw_offset_x = mouse_state.draw_offset_y = 5;
    update_mouse();
    EXPECT_EQ(mouse_state.draw_offset_x, 0);
    EXPECT_EQ(mouse_state.draw_offset_y, 0);

    pointer_graphic({0xFFFF, 0xFFFF});  // point 0 marked not set
    mouse_state.draw_offset_x = 5;
    update_mouse();
    EXPECT_EQ(mouse_state.draw_offset_x, 0);

    pointer_graphic({8, 8});
    use_control_points = 0;
    mouse_state.draw_offset_x = 5;
    update_mouse();
    EXPECT_EQ(mouse_state.draw_offset_x, 0);
    use_control_points = 1;

    // A missing graphic leaves the offsets as they were.
    mouse_state.graphic = 77;
    mouse_state.draw_offset_x = 9;
    update_mouse();
    EXPECT_EQ(mouse_state.draw_offset_x, 9);
}

TEST_F(InputTest, WithoutAJoystickEveryRecordReadsZero) {
    init_joysticks();
    update_joysticks();
    for (int i = 0; i < MAX_ENGINE_JOYSTICKS; i++) {
        EXPECT_EQ(joysticks[i].left | joysticks[i].right | joysticks[i].up | joysticks[i].down, 0);
        EXPECT_EQ(joysticks[i].button_count, 0);
    }
    free_joysticks();
    free_joysticks();
    for (const CJOYSTICK& j : joysticks) EXPECT_EQ(j.buttons, (uint8_t*)NULL);
    if (joystick_ready) remove_joystick();
}

}  // namespace
