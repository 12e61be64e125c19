#include "tools/hcsim/sampleimage.h"

namespace {

constexpr uint32_t kImageSize = 0x100000;
constexpr uint32_t kBankSize = 0x20000;
constexpr uint32_t kBlockSize = 0x100;

// A small deterministic generator, so images are the same on every machine.
class Generator {
 public:
  explicit Generator(unsigned seed) : m_state(seed * 2654435761u + 0x9E3779B9u) {}
  uint32_t next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
  }
  uint32_t below(uint32_t limit) { return next() % limit; }

 private:
  uint32_t m_state;
};

void fillBlocks(std::vector<uint8_t>& image, Generator& random, uint32_t bank, uint32_t first,
                uint32_t count) {
  for (uint32_t block = first; block < first + count; ++block) {
    const uint32_t start = bank * kBankSize + block * kBlockSize;
    for (uint32_t i = 0; i < kBlockSize; ++i) image[start + i] = uint8_t(random.next() >> 11);
  }
}

}  // namespace

std::vector<uint8_t> makeFullSampleImage(uint16_t csum, unsigned seed) {
  std::vector<uint8_t> image = makeSampleImage(csum, seed);
  std::vector<uint8_t> vectors(image.begin() + 0xFF00, image.begin() + 0x10000);
  Generator random(seed + 1);
  for (uint32_t bank = 0; bank < 8; ++bank) {
    fillBlocks(image, random, bank, 0, 256);
    fillBlocks(image, random, bank, 384, 128);
  }
  std::copy(vectors.begin(), vectors.end(), image.begin() + 0xFF00);  // signature and release word
  return image;
}

std::vector<uint8_t> makeSampleImage(uint16_t csum, unsigned seed) {
  std::vector<uint8_t> image(kImageSize, 0xFF);
  Generator random(seed);
  // Bank 0: code from the start of the low half, a table in the high half.
  fillBlocks(image, random, 0, 0, 40 + random.below(60));
  fillBlocks(image, random, 0, 384, 8 + random.below(24));
  // A few more runs in the next banks, with blank gaps between them.
  for (uint32_t bank = 1; bank <= 2; ++bank) {
    for (int run = 0; run < 3; ++run) fillBlocks(image, random, bank, random.below(250), 1 + random.below(6));
    fillBlocks(image, random, bank, 384 + random.below(120), 1 + random.below(8));
  }
  // Bank 0, block 255: the vectors page with the signature and the release word.
  for (uint32_t i = 0xFF00; i < 0xFFE0; i += 2) image[i] = uint8_t(random.next());
  image[0xFFE0] = 0x55;
  image[0xFFE1] = 0xAA;
  image[0xFFFE] = uint8_t(csum & 0xFF);
  image[0xFFFF] = uint8_t(csum >> 8);
  // Make sure the data carries the bytes a serial line treats specially.
  const uint8_t special[] = {0x00, 0x0A, 0x0D, 0x11, 0x13, 0xFF};
  for (uint32_t i = 0; i < sizeof special; ++i) image[0x100 + i] = special[i];
  return image;
}
