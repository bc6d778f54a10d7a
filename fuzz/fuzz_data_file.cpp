// load_data_file on any bytes into buffers of several capacities: the whole
// file or nothing, and never a byte past the capacity.
#include <stdlib.h>
#include <string.h>

#include "engine.h"
#include "fuzz_support.h"

extern "C" int fuzz_data_file(const uint8_t* data, size_t size) {
    fuzz_start();
    const char* path = fuzz_file(data, size);
    // Ini.dat's own capacity, the file's size and a little either side.
    int capacities[] = {12, (int)size, (int)size - 1, (int)size + 4, 0};
    for (int cap : capacities) {
        if (cap < 0) continue;
        // Exactly cap bytes, so ASan sees a write past them.
        uint8_t* buf = (uint8_t*)malloc(cap ? (size_t)cap : 1);
        memset(buf, 0xA5, cap ? (size_t)cap : 1);
        int ok = load_data_file(path, buf, cap);
        bool whole = size % 4 == 0 && (int64_t)size <= cap;
        FUZZ_CHECK(ok == (whole ? 1 : 0));
        if (ok) {
            FUZZ_CHECK(memcmp(buf, data, size) == 0);
        } else {
            for (int i = 0; i < cap; i++) FUZZ_CHECK(buf[i] == 0xA5);
        }
        free(buf);
    }
    return 0;
}

FUZZ_ENTRY(fuzz_data_file)
