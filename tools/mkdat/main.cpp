// mkdat: builds the game's DAT/ folder from the sources in data/.
//   mkdat DATA_DIR OUT_DIR                  writes every file of DAT/
//   mkdat --contact-sheet OUT.bmp DAT_DIR   one picture of every graphic
// Everything is made in memory first and written only when all of it was
// made, so a bad source never leaves half a DAT/ behind.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>

#include "../../engine/formats.h"
#include "mkdat.h"

int contact_sheet(const std::string& out_bmp, const std::string& dat_dir);

static const char* const COLLECTIONS[] = {"Int.fpg", "Pro.fpg", "Mar.fpg", "Dra.fpg", "Boc.fpg",
                                          "Arm.fpg", "Obj.fpg", "Num.fpg", "Niv01.fpg"};

static bool build_ini(const std::string& path, Bytes* out, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot open " + path;
        return false;
    }
    std::string line;
    out->clear();
    while (std::getline(in, line))
        for (const std::string& w : words(line)) {
            char* end;
            long v = strtol(w.c_str(), &end, 0);
            if (*end) {
                *error = path + ": not a number: " + w;
                return false;
            }
            size_t at = out->size();
            out->resize(at + DATA_VALUE_SIZE);
            put_le_u32(out->data() + at, (uint32_t)(int32_t)v);
        }
    if (out->size() > 32) {  // the game reads at most 8 values
        *error = path + ": more than 8 values";
        return false;
    }
    return true;
}

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "--contact-sheet") == 0) return contact_sheet(argv[2], argv[3]);
    if (argc != 3) {
        fprintf(stderr, "usage: mkdat DATA_DIR OUT_DIR | mkdat --contact-sheet OUT.bmp DAT_DIR\n");
        return 2;
    }
    std::string data = argv[1], outdir = argv[2], error;
    Font font;
    Collections col;
    std::map<std::string, Bytes> files;
    bool ok = font.load(data + "/font.txt", &error) && build_sprites(data + "/sprites", &col, &error) &&
              build_art(data, font, &col, &error) &&
              build_level(data + "/level/niv01.txt", font, &col, &error) &&
              build_effects(data + "/sound/effects.txt", &files, &error) &&
              build_music(data + "/music/niv1.txt", &files["Niv1.ogg"], &error) &&
              build_ini(data + "/ini.txt", &files["Ini.dat"], &error);
    if (ok) {
        for (const auto& c : col) {
            bool known = false;
            for (const char* n : COLLECTIONS) known |= c.first == n;
            if (!known) {
                error = "a source names an unknown collection '" + c.first + "'";
                ok = false;
            }
        }
        for (const char* n : COLLECTIONS) files[n] = encode_c16(col[n]);
    }
    for (const auto& f : files) {
        if (!ok) break;
        ok = write_file(outdir + "/" + f.first, f.second, &error);
    }
    if (!ok) {
        fprintf(stderr, "mkdat: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
