#ifndef KORA_KORA_EXPORT_H_
#define KORA_KORA_EXPORT_H_

// The library is built with hidden visibility; only what carries KORA_EXPORT is
// part of its dynamic symbol table.
#if defined(__GNUC__)
#define KORA_EXPORT __attribute__((visibility("default")))
#else
#define KORA_EXPORT
#endif

#endif  // KORA_KORA_EXPORT_H_
