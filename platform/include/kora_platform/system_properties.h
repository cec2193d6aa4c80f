#ifndef KORA_PLATFORM_SYSTEM_PROPERTIES_H_
#define KORA_PLATFORM_SYSTEM_PROPERTIES_H_

// The device's system properties (`__system_property_get`). A device build uses the
// platform's own; a host build links platform/host/system_properties.cpp, which
// reads the "name=value" lines of "default.prop" at the device root.

#if defined(__ANDROID__)
#include <sys/system_properties.h>
#else
// Room for a value and its terminating zero, as on a device.
#define PROP_VALUE_MAX 92

extern "C" {
// Copies the value of `name` (at most PROP_VALUE_MAX - 1 characters) zero-terminated
// into `value`, which holds PROP_VALUE_MAX characters; returns its length. An unknown
// property reads as the empty text.
int __system_property_get(const char* name, char* value);
}
#endif

#endif  // KORA_PLATFORM_SYSTEM_PROPERTIES_H_
