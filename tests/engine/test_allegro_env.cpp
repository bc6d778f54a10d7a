// Every engine test runs with Allegro started without a display.
#include <allegro.h>
#include <errno.h>
#include <gtest/gtest.h>

namespace {
class AllegroEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        install_allegro(SYSTEM_NONE, &errno, atexit);
        set_color_depth(16);
    }
};
::testing::Environment* const allegro_env =
    ::testing::AddGlobalTestEnvironment(new AllegroEnvironment);
}  // namespace
