/*
 * Sets Allegro up without a display once, before the first test runs, and encodes each shared tone
 * on first use, keeping it for the rest of the process.
 */
#include "music_test_env.h"

#include <allegro.h>

#include <cerrno>
#include <cstdlib>

namespace {

class AllegroEnv : public ::testing::Environment {
  public:
    void SetUp() override {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
        set_color_depth(16);
        ASSERT_TRUE(test_digi_install()) << allegro_error;
    }
};

const auto* env = ::testing::AddGlobalTestEnvironment(new AllegroEnv);

}  // namespace

// Silence is the unsigned 16-bit midpoint 0x8000, stored low byte first. An odd trailing byte is
// ignored, and an empty buffer counts as silent.
bool is_silence(const uint8_t* p, size_t bytes) {
    for (size_t i = 0; i + 1 < bytes; i += 2)
        if (p[i] != 0x00 || p[i + 1] != 0x80) return false;
    return true;
}

const Bytes& mono_tone() {
    static const Bytes data = encode_tone(ToneParams{});
    return data;
}

const Bytes& stereo_tone() {
    static const Bytes data = [] {
        ToneParams s;
        s.channels = 2;
        return encode_tone(s);
    }();
    return data;
}

const Bytes& long_stereo_tone() {
    static const Bytes data = [] {
        ToneParams s;
        s.channels = 2;
        s.seconds = 5;
        return encode_tone(s);
    }();
    return data;
}
