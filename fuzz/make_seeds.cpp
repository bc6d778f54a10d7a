// Writes the seed corpora of the fuzz targets: cut-down copies of the built
// DAT/ files (the header and the small records of every collection, the
// start of the song, Ini.dat) and small files of the kinds DAT/ does not
// hold (8-bit collections, fonts, palette files, short Ogg streams).
//   make_seeds DAT_DIR OUT_DIR   (OUT_DIR/<target>/ must exist)
#include <dirent.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats.h"
#include "vorbis_fixture.h"

namespace {

// Small enough that each input runs in well under a millisecond.
const size_t MAX_RECORD_BYTES = 12 * 1024;
const size_t MAX_SEED_BYTES = 48 * 1024;

std::string out_dir;
int written = 0;

// A file that cannot be opened is reported and not counted, and the run goes on with the next
// seed.
void put(const std::string& target, const std::string& name, const Bytes& b) {
    std::string path = out_dir + "/" + target + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        perror(path.c_str());
        return;
    }
    if (!b.empty()) fwrite(b.data(), 1, b.size(), f);
    fclose(f);
    written++;
}

// The collection's header and its records that are small, in file order.
Bytes small_collection(const Bytes& fpg) {
    bool eight =
        fpg.size() >= FPG_HEADER_SIZE && memcmp(fpg.data(), FPG8_MAGIC, FPG_MAGIC_SIZE) == 0;
    size_t at = eight ? FPG8_RECORDS_OFFSET : FPG16_RECORDS_OFFSET;
    if (fpg.size() < at) return fpg;
    Bytes out(fpg.begin(), fpg.begin() + (long)at);
    int kind = eight ? 1 : 2;
    while (at + FPG_REC_HEADER_SIZE <= fpg.size()) {
        const uint8_t* h = fpg.data() + at;
        int64_t w = le_i32(h + FPG_REC_WIDTH), ht = le_i32(h + FPG_REC_HEIGHT);
        int64_t n = le_i32(h + FPG_REC_POINT_COUNT);
        // With such sizes the start of the next record cannot be worked out, so the walk ends here
        // and what was gathered so far is returned. A point count of 0 is valid.
        if (w < 1 || ht < 1 || n < 0) break;
        size_t len = FPG_REC_HEADER_SIZE + (size_t)(n * FPG_POINT_SIZE + w * ht * kind);
        if (at + len > fpg.size()) break;
        // A record over either limit is skipped without ending the walk: at moves on below, so a
        // later, smaller record can still be taken.
        if (len <= MAX_RECORD_BYTES && out.size() + len <= MAX_SEED_BYTES)
            out.insert(out.end(), h, h + len);
        at += len;
    }
    return out;
}

// Appends one record. kind is the bytes per pixel, and pts is a flat list of x, y pairs, so {2, 1}
// is a single point.
void add_record(Bytes* fpg, int kind, int code, int w, int h, const std::vector<uint16_t>& pts) {
    size_t at = fpg->size();
    fpg->resize(at + FPG_REC_HEADER_SIZE, 0);
    // r points into the vector's storage, which push_back may move, so the header fields are all
    // filled in before the first point is added.
    uint8_t* r = fpg->data() + at;
    put_le_u32(r + FPG_REC_CODE, (uint32_t)code);
    memset(r + FPG_REC_DESCRIPTION, 'd', FPG_REC_DESCRIPTION_SIZE);
    put_le_u32(r + FPG_REC_WIDTH, (uint32_t)w);
    put_le_u32(r + FPG_REC_HEIGHT, (uint32_t)h);
    put_le_u32(r + FPG_REC_POINT_COUNT, (uint32_t)(pts.size() / 2));
    for (uint16_t v : pts) {
        fpg->push_back((uint8_t)v);
        fpg->push_back((uint8_t)(v >> 8));
    }
    for (int i = 0; i < w * h * kind; i++) fpg->push_back((uint8_t)(i * 7 + code));
}

Bytes fpg8() {
    Bytes b(FPG8_RECORDS_OFFSET, 0);
    memcpy(b.data(), FPG8_MAGIC, FPG_MAGIC_SIZE);
    for (int i = 0; i < FPG_PALETTE_SIZE; i++) b[FPG_PALETTE_OFFSET + i] = (uint8_t)(i % 64);
    add_record(&b, 1, 1, 5, 3, {2, 1});
    add_record(&b, 1, 2, 4, 4, {0xFFFF, 0, 1, 1, 3, 3});
    add_record(&b, 1, 1023, 1, 1, {});
    return b;
}

Bytes fpg16() {
    Bytes b(FPG16_RECORDS_OFFSET, 0);
    memcpy(b.data(), FPG16_MAGIC, FPG_MAGIC_SIZE);
    add_record(&b, 2, 7, 3, 2, {1, 1});
    add_record(&b, 2, 8, 2, 2, {});
    return b;
}

Bytes fnt() {
    Bytes b(FNT_HEADER_SIZE, 0);
    memcpy(b.data(), FNT_MAGIC, FNT_MAGIC_SIZE);
    for (int i = 0; i < FNT_PALETTE_SIZE; i++) b[FNT_PALETTE_OFFSET + i] = (uint8_t)(63 - i % 64);
    const char chars[] = "A0 .";
    for (int k = 0; chars[k]; k++) {
        int w = 3 + k, h = 5, yo = k;
        // The table is indexed by character code. The pixels start at the current end of the
        // buffer, so the entry must be written before push_back changes that size and perhaps
        // moves what e points to.
        uint8_t* e = b.data() + FNT_GLYPHS_OFFSET + (uint8_t)chars[k] * FNT_GLYPH_ENTRY_SIZE;
        put_le_u32(e, (uint32_t)w);
        put_le_u32(e + 4, (uint32_t)h);
        put_le_u32(e + 8, (uint32_t)yo);
        put_le_u32(e + 12, (uint32_t)b.size());
        for (int i = 0; i < w * h; i++) b.push_back((uint8_t)(i % 3));
    }
    return b;
}

Bytes palette_file(const char* magic, size_t size, size_t offset) {
    Bytes b(size, 0);
    // Seven bytes: the six characters of the magic given by main and the literal's closing zero.
    // size must be at least 7.
    memcpy(b.data(), magic, 7);
    // The second test lets a file end inside its palette: short.pal, 100 bytes with offset 8, gets
    // 92 of the 768 bytes.
    for (int i = 0; i < 768 && offset + i < size; i++) b[offset + i] = (uint8_t)(i * 5 % 64);
    return b;
}

Bytes tone(int channels, int rate, double seconds, int packets_per_page) {
    ToneParams s;
    s.channels = channels;
    s.rate = rate;
    s.seconds = seconds;
    s.packets_per_page = packets_per_page;
    return encode_tone(s);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: make_seeds DAT_DIR OUT_DIR\n");
        return 2;
    }
    std::string dat = argv[1];
    out_dir = argv[2];

    // A directory that cannot be opened is passed over without a message, and the generated seeds
    // below are still written.
    if (DIR* d = opendir(dat.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // Without this, size() - 4 would wrap around for a short name and substr would throw.
            // It also drops . and .. from the listing.
            if (name.size() < 4) continue;
            std::string ext = name.substr(name.size() - 4);
            Bytes b = read_file(dat + "/" + name);
            if (b.empty()) continue;
            if (ext == ".fpg") {
                Bytes small = small_collection(b);
                put("fpg", name, small);
                put("palette", name,
                    Bytes(small.begin(),
                          small.begin() + (long)std::min<size_t>(small.size(), 2048)));
            } else if (ext == ".ogg") {
                // The headers and the first pages of audio.
                Bytes start(b.begin(), b.begin() + (long)std::min<size_t>(b.size(), 16 * 1024));
                put("ogg", name, start);
            } else if (ext == ".dat") {
                put("data_file", name, b);
            }
        }
        closedir(d);
    }

    put("fpg", "small8.fpg", fpg8());
    put("fpg", "small16.fpg", fpg16());
    // Cut in the middle of a record's pixels and of a glyph's: kept, the
    // rest transparent.
    Bytes cut = fpg8();
    // Record 1 is kept whole: its header, one point of 4 bytes and 5 x 3 = 15 pixels. Record 2
    // keeps its header, three points of 12 bytes and 7 of its 16 pixels; record 1023 is gone.
    cut.resize(FPG8_RECORDS_OFFSET + FPG_REC_HEADER_SIZE + 4 + 15 + FPG_REC_HEADER_SIZE + 12 + 7);
    put("fpg", "cut8.fpg", cut);
    put("fnt", "small.fnt", fnt());
    cut = fnt();
    // The last glyph, the full stop, has 6 x 5 = 30 pixels at the end of the buffer, so 27 remain.
    cut.resize(cut.size() - 3);
    put("fnt", "cut.fnt", cut);
    put("palette", "small8.fpg", fpg8());
    put("palette", "small.map", palette_file("map\x1A\x0D\x0A", 1394, 48));
    put("palette", "small.pal", palette_file("pal\x1A\x0D\x0A", 1352, 8));
    put("palette", "short.pal", palette_file("pal\x1A\x0D\x0A", 100, 8));
    put("data_file", "empty.dat", Bytes());
    put("data_file", "five.dat", Bytes(5, 1));
    put("data_file", "forty.dat", Bytes(40, 2));
    put("ogg", "mono.ogg", tone(1, 8000, 0.3, 0));
    put("ogg", "stereo.ogg", tone(2, 11025, 0.2, 2));
    put("ogg", "short.ogg", tone(1, 22050, 0.05, 1));
    printf("make_seeds: %d files\n", written);
    return written > 0 ? 0 : 1;
}
