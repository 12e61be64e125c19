// The Raspberry Pi's own UART is named by its pins in the port list.
#include "platform/boarduart.h"

#include <gtest/gtest.h>

namespace {

// Each row gives a device path, the board's model string and where serial0 leads, and expects
// kRaspberryPiUart for the header UART and "" for anything else. When serial0 is set, only the
// device it leads to counts, so a Pi 4's ttyAMA0 is refused. Without serial0, ttyAMA0, ttyAMA10
// and ttyS0 count on a Pi model, but ttyS1 does not. An empty or non-Pi model gives "".
TEST(BoardUart, ThePiHeaderUartIsNamedByItsPins) {
  struct Row {
    const char* name;
    std::string device;
    std::string model;
    std::string serial0;
    bool isHeaderUart;
  };
  const std::string pi4 = "Raspberry Pi 4 Model B Rev 1.4";
  const std::vector<Row> rows = {
      {"Pi 4: serial0 leads to the mini UART", "/dev/ttyS0", pi4, "/dev/ttyS0", true},
      {"Pi 4: the PL011 then serves Bluetooth", "/dev/ttyAMA0", pi4, "/dev/ttyS0", false},
      {"Pi 5: serial0 leads to ttyAMA0", "/dev/ttyAMA0", "Raspberry Pi 5 Model B Rev 1.0", "/dev/ttyAMA0",
       true},
      {"no serial0: ttyAMA0", "/dev/ttyAMA0", "Raspberry Pi Zero W Rev 1.1", "", true},
      {"no serial0: ttyAMA10", "/dev/ttyAMA10", pi4, "", true},
      {"no serial0: ttyS0", "/dev/ttyS0", pi4, "", true},
      {"no serial0: ttyS1 is no header UART", "/dev/ttyS1", pi4, "", false},
      {"a USB adapter on a Pi", "/dev/ttyUSB0", pi4, "/dev/ttyS0", false},
      {"a PC's ttyS0", "/dev/ttyS0", "", "", false},
      {"another board's ttyAMA0", "/dev/ttyAMA0", "Pine64 RockPro64", "", false},
  };
  for (const Row& row : rows) {
    // Failures carry the row's name, so a broken case is found without counting rows.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(boardUartDescription(row.device, row.model, row.serial0),
              row.isHeaderUart ? kRaspberryPiUart : "");
  }
}

}  // namespace
