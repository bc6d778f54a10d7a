// Opening the files a program reads its data from.
#pragma once

#include <stdio.h>

// path opened for reading in byte mode; NULL when it cannot be opened or is
// not a regular file. A FIFO, a device or a folder in its place reads as a
// missing file, and the open never waits for a writer.
FILE* open_regular_file(const char* path);
// 1 when path is a regular file that can be opened for reading, else 0: the
// same test, for readers that take a path (Allegro's loaders).
int is_regular_file(const char* path);
