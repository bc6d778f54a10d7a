/*
 * Packs a map of numbered images into one c16 byte block and moves such blocks to and from disk.
 * encode_c16 writes a fixed header, then one record per image in the collection's order, each a
 * zero-filled header followed by its 16-bit pixels from c16_pixel. The file helpers know nothing
 * of the format and report a failed open or write through the error string.
 */
#include <stdio.h>
#include <string.h>

#include "../../engine/formats.h"
#include "mkdat.h"

uint16_t c16_pixel(Color c) {
    if (!opaque(c)) return FPG16_TRANSPARENT;
    // Adding 127 before the division rounds to nearest: red 128 gives 4095 / 255 = 16.
    int r = (red(c) * 31 + 127) / 255, g = (green(c) * 63 + 127) / 255,
        b = (blue(c) * 31 + 127) / 255;
    uint16_t p = (uint16_t)(r | (g << 5) | (b << 11));
    if (p == FPG16_TRANSPARENT) p = (uint16_t)(p | (1 << 5));  // keep opaque magenta opaque
    return p;
}

Bytes encode_c16(const Collection& graphics) {
    Bytes out(FPG16_RECORDS_OFFSET, 0);
    memcpy(out.data(), FPG16_MAGIC, FPG_MAGIC_SIZE);
    out[FPG_MAGIC_SIZE] = 0;  // version
    for (const auto& g : graphics) {
        const Image& img = g.second;
        size_t at = out.size();
        size_t pixels = (size_t)img.w * img.h * 2;
        // Growing the buffer may move it, so the record is remembered as an offset and its pointer
        // taken only afterwards.
        out.resize(at + FPG_REC_HEADER_SIZE + pixels, 0);
        uint8_t* r = out.data() + at;
        put_le_u32(r + FPG_REC_CODE, (uint32_t)g.first);
        put_le_u32(r + FPG_REC_LENGTH, (uint32_t)(FPG_REC_HEADER_SIZE + pixels));
        char text[FPG_REC_DESCRIPTION_SIZE + 1];
        snprintf(text, sizeof text, "graphic %d", g.first);
        // Copied without its terminator; the zeros from resize pad the field.
        memcpy(r + FPG_REC_DESCRIPTION, text, strlen(text));
        snprintf(text, sizeof text, "g%03d.map", g.first % 1000);
        memcpy(r + FPG_REC_FILE_NAME, text, strlen(text));
        put_le_u32(r + FPG_REC_WIDTH, (uint32_t)img.w);
        put_le_u32(r + FPG_REC_HEIGHT, (uint32_t)img.h);
        put_le_u32(r + FPG_REC_POINT_COUNT, 0);
        uint8_t* p = r + FPG_REC_HEADER_SIZE;
        for (Color c : img.px) {
            put_le_u16(p, c16_pixel(c));
            p += 2;
        }
    }
    return out;
}

bool write_file(const std::string& path, const Bytes& data, std::string* error) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot create " + path;
        return false;
    }
    bool ok = fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose comes first so the file is closed even after a short write, and its result counts
    // because buffered data may fail only then.
    ok = fclose(f) == 0 && ok;
    if (!ok) *error = "cannot write " + path;
    return ok;
}

bool read_file(const std::string& path, Bytes* data, std::string* error) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open " + path;
        return false;
    }
    data->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) data->insert(data->end(), buf, buf + n);
    fclose(f);
    return true;
}
