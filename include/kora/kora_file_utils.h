#ifndef KORA_KORA_FILE_UTILS_H_
#define KORA_KORA_FILE_UTILS_H_

#include <cstdint>
#include <cstdio>

#include "kora/kora_export.h"

// File helpers; they report on standard output.

// Reads the whole file into a new zero-filled buffer one byte longer than the file,
// stored in `buffer` (the caller frees it with free()), and its size in `*length`.
// A path that is not a regular file (a folder, a device, a FIFO) or cannot be opened
// is reported on standard output and leaves both untouched; a short read sets the
// length to 0 and leaves the buffer allocated.
KORA_EXPORT void read_from_file(char* path, unsigned char*& buffer, uint32_t* length);

// Size of an open stream as its position query reports it (-1 included); 0 when a
// seek fails. The stream's position is left where it was.
KORA_EXPORT long fsize(FILE* stream);

// The length-prefixed data file: the payload length n as an unsigned 32-bit integer
// in the processor's byte order, then the n payload bytes, nothing after them.

// Reads a length-prefixed data file into the caller's buffer of `capacity` bytes:
// `*length` receives the stored length, then the payload is read into `buffer`.
// A stored length larger than `capacity` is refused with a line on standard output:
// `*length` then holds the stored length (so `*length > capacity` tells the caller
// how much room the payload needs) and the buffer is left untouched. A file that
// cannot be opened, a null `buffer` or `length`, or a file shorter than its prefix
// or its payload is reported on standard output; a short payload leaves the stored
// length in `*length` and the bytes that were read in the buffer.
KORA_EXPORT void read_data_from_file(char* path, unsigned char* buffer, uint32_t* length,
                                     uint32_t capacity);

// The same without a capacity: the caller guarantees that `buffer` holds the stored
// length, whatever the file says. Nothing checks this; a file whose stored length is
// larger than the buffer overflows it. Prefer the form with a capacity.
KORA_EXPORT void read_data_from_file(char* path, unsigned char* buffer, uint32_t* length);

// Writes the `length` bytes of `buffer` to `path`, creating the file or truncating
// it. A file that cannot be opened is reported on standard output ("unable to write
// file <path>"), and so is a write that falls short or a close that fails, for
// instance on a full disk ("fwrite error <path>"); nothing is printed on success.
KORA_EXPORT void write_to_file(char* path, unsigned char* buffer, uint32_t length);

// As write_to_file, with the 4-byte length prefix of the data file written first.
KORA_EXPORT void write_data_to_file(char* path, unsigned char* buffer, uint32_t length);

#endif  // KORA_KORA_FILE_UTILS_H_
