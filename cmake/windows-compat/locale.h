// The POSIX locale objects the ASE reader uses for C-locale number reading, in the Windows C
// library's own names.
#pragma once
#include_next <locale.h>
#include <stdlib.h>

typedef _locale_t locale_t;
#define LC_ALL_MASK LC_ALL
static inline locale_t newlocale(int, const char* name, locale_t) {
    return _create_locale(LC_ALL, name);
}
// The C library has no _strtof_l; the numbers read here are out of float range anyway.
#define strtof_l(text, end, locale) static_cast<float>(_strtod_l(text, end, locale))
