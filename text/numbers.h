#pragma once

#include <cstdint>
#include <string_view>

// The one reader of numbers in text (version table, catalogue, program versions, step keys).
// Reads the number at the start of `piece`: spaces, tabs and line feeds anywhere are ignored,
// then an optional sign, digits and an optional decimal fraction up to the first character that
// cannot continue the number. A piece without a number gives 0. The result is rounded to the
// nearest integer, halves to the even neighbour, and saturates at the int64 range.
int64_t LeadingNumber(std::string_view piece);

// `value` clamped to the signed 16-bit range, for fields the files keep as 16-bit integers.
int16_t clampToInt16(int64_t value);
