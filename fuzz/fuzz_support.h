// Shared by the fuzz entries: Allegro without a display, the input turned
// into a file the path-taking loaders can open, the engine's colour modes
// and a registry emptied between inputs. The same entries run under
// libFuzzer and in the replay test.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Allegro with SYSTEM_NONE and the test sound driver, once per process.
void fuzz_start();
// A path that reads back exactly these bytes (rewritten on every call).
const char* fuzz_file(const uint8_t* data, size_t size);
// The engine as a mode of this depth leaves it (8 or 16), palette unlocked.
void fuzz_use_depth(int depth);
// Every collection, font and sound slot empty, every id stack empty.
void fuzz_reset_registry();
// Ends the process with a message: an input broke a promise of a loader.
[[noreturn]] void fuzz_fail(const char* what);

#define FUZZ_CHECK(cond)                             \
    do {                                             \
        if (!(cond)) fuzz_fail(__FILE__ ": " #cond); \
    } while (0)

// The entries, one per loader of outside data; each returns 0.
extern "C" int fuzz_fpg(const uint8_t* data, size_t size);
extern "C" int fuzz_fnt(const uint8_t* data, size_t size);
extern "C" int fuzz_palette(const uint8_t* data, size_t size);
extern "C" int fuzz_data_file(const uint8_t* data, size_t size);
extern "C" int fuzz_ogg_feed(const uint8_t* data, size_t size);
extern "C" int fuzz_ogg_track(const uint8_t* data, size_t size);

// Under libFuzzer each entry file also defines the fuzzer's own entry.
#ifdef FUZZ_LIBFUZZER
#define FUZZ_ENTRY(fn)                                                        \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
        return fn(data, size);                                                \
    }
#else
#define FUZZ_ENTRY(fn)
#endif
