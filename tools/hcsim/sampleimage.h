#pragma once

#include <cstdint>
#include <vector>

// A made-up firmware image for demonstrations and tests: 1 MB, mostly blank (0xFF), with runs
// of code-like bytes in the blocks that reach the hand control, the signature 0x55 0xAA at
// 0xFFE0/0xFFE1 and `csum` at 0xFFFE (low byte) / 0xFFFF (high byte). The same seed always
// gives the same image; the data holds every byte value, the line's control characters too.
std::vector<uint8_t> makeSampleImage(uint16_t csum, unsigned seed);

// The same, with every block that reaches the hand control filled (8 x 384 blocks, 768 KB to
// program): what a real, full firmware programming run looks like.
std::vector<uint8_t> makeFullSampleImage(uint16_t csum, unsigned seed);
