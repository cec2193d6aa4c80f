#ifndef KORA_KORA_FILE_UTILS_H_
#define KORA_KORA_FILE_UTILS_H_

#include <cstdint>
#include <cstdio>

#include "kora/kora_export.h"

// File helpers; they report on standard output.

// Reads the whole file into a new zero-filled buffer one byte longer than the file,
// stored in `buffer` (the caller frees it with free()), and its size in `*length`.
// A file that cannot be opened leaves both untouched; a short read sets the length
// to 0 and leaves the buffer allocated.
KORA_EXPORT void read_from_file(char* path, unsigned char*& buffer, uint32_t* length);

// Size of an open stream as its position query reports it (-1 included); 0 when a
// seek fails. The stream's position is left where it was.
KORA_EXPORT long fsize(FILE* stream);

#endif  // KORA_KORA_FILE_UTILS_H_
