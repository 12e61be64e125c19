#pragma once

// The one hex formatter and reader: bootloader command parameters and replies, CSUM words,
// URL escapes.

#include <cstdint>
#include <string>
#include <string_view>

// `value` in upper-case hexadecimal, zero-padded on the left to `width` digits and cut to its
// last `width` digits when longer: HexPad(256, 2) is "00".
std::string HexPad(uint32_t value, int width);

// The byte written as two hex digits (either letter case) at `text[at]`; -1 when they are not
// two hex digits.
int ReadHexByte(std::string_view text, size_t at);
