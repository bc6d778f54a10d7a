// Clipping regions, random numbers and raw data files.
#pragma once

class CPROCESS;

// Region n = {x, y, x + w, y + h}; nothing unless n is 0..32, w > 0, h > 0.
void set_region(int n, int x, int y, int w, int h);
// 1 when p's previous box does not touch region n; 0 for NULL p or a bad n.
int is_outside_region(CPROCESS* p, int n);
void region_x_margins(CPROCESS* p, int* left, int* right);
void region_y_margins(CPROCESS* p, int* top, int* bottom);
// A value in lo..hi from the seeded generator.
int random_between(int lo, int hi);
void seed_random(int seed);
// 1 when the whole file (a multiple of 4 bytes, at most capacity) was read; 0 and buffer untouched
// otherwise.
int load_data_file(const char* path, void* buffer, int capacity);
void save_data_file(const char* path, const void* buffer, int length);
