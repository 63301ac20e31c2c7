// What the real platforms (POSIX, Win32) share: the shape of their error
// tables.
#pragma once

#include "chkio/platform.h"

namespace chkio {

/// One line of an error table: an operating-system error and its code.
struct ErrorMapping {
  int error_number;
  FailureCode code;
};

/// The code of `error_number` in `table`; an error not listed keeps its
/// own number.
template <size_t N>
FailureCode MapWithTable(const ErrorMapping (&table)[N], int error_number) {
  for (const ErrorMapping& mapping : table) {
    if (mapping.error_number == error_number) return mapping.code;
  }
  return static_cast<FailureCode>(error_number);
}

}  // namespace chkio
