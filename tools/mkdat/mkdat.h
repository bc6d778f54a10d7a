// The data builder's parts: each one turns sources under data/ into the
// bytes of files of DAT/. Every function returns false with *error set when
// a source is missing or malformed; nothing is written then.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "image.h"

typedef std::vector<uint8_t> Bytes;

// One collection: graphic code -> picture, written in code order.
typedef std::map<int, Image> Collection;
// All nine, by file name ("Pro.fpg", ...).
typedef std::map<std::string, Collection> Collections;

// ---- fpg.cpp
// The 16-bit file pixel of a colour: red in bits 0-4, green 5-10, blue
// 11-15. Transparent gives the mask value; an opaque colour that would land
// on the mask value is nudged one green step away from it.
uint16_t c16_pixel(Color c);
Bytes encode_c16(const Collection& graphics);
bool write_file(const std::string& path, const Bytes& data, std::string* error);
bool read_file(const std::string& path, Bytes* data, std::string* error);

// ---- sprites.cpp: data/sprites/*.txt (puppets and pixel grids)
bool build_sprites(const std::string& dir, Collections* out, std::string* error);

// ---- art.cpp: the code-drawn pictures, with words from data/art.txt
bool build_art(const std::string& data_dir, const Font& font, Collections* out,
               std::string* error);

// ---- level.cpp: data/level/niv01.txt -> Niv01.fpg graphics 1-4
bool build_level(const std::string& path, const Font& font, Collections* out, std::string* error);

// ---- sound.cpp: data/sound/effects.txt -> the WAV files
bool build_effects(const std::string& path, std::map<std::string, Bytes>* out,
                   std::string* error);

// ---- music.cpp: data/music/niv1.txt -> Niv1.ogg
bool build_music(const std::string& path, Bytes* out, std::string* error);

// Splits a line into whitespace-separated words ('#' starts a comment;
// "double quotes" keep spaces).
std::vector<std::string> words(const std::string& line);
// key=value words of a line into a map.
std::map<std::string, std::string> keyvals(const std::vector<std::string>& w, size_t from);
