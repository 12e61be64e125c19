#pragma once

// The one hex formatter: bootloader command parameters, CSUM words, URL escapes.

#include <cstdint>
#include <string>

// `value` in upper-case hexadecimal, zero-padded on the left to `width` digits and cut to its
// last `width` digits when longer: HexPad(256, 2) is "00".
std::string HexPad(uint32_t value, int width);
