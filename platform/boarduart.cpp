/*
 * Decides whether a serial device is the Raspberry Pi's header UART. The one-argument form gathers
 * the running machine's facts (the device-tree model and the file /dev/serial0 resolves to) and
 * passes them to the three-argument form, which decides from strings alone.
 */
#include "platform/boarduart.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

std::string boardModel() {
  for (const char* path : {"/proc/device-tree/model", "/sys/firmware/devicetree/base/model"}) {
    std::ifstream file(path, std::ios::binary);
    if (!file) continue;
    std::string model((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return model.substr(0, model.find('\0'));  // the device tree ends its strings with NUL
  }
  return "";
}

std::string boardUartDescription(const std::string& device, const std::string& model,
                                 const std::string& serial0) {
  if (model.rfind("Raspberry Pi", 0) != 0 || device.empty()) return "";
  // When the alias exists, it alone decides: if /dev/serial0 leads to /dev/ttyS0, then
  // /dev/ttyAMA0 gets no description.
  if (!serial0.empty()) return device == serial0 ? kRaspberryPiUart : "";
  const bool headerUart = device.rfind("/dev/ttyAMA", 0) == 0 || device == "/dev/ttyS0";
  return headerUart ? kRaspberryPiUart : "";
}

std::string boardUartDescription(const std::string& device) {
  std::error_code error;
  const std::filesystem::path serial0 = std::filesystem::canonical("/dev/serial0", error);
  // Without the alias, canonical fails and "" is passed, so the decision falls back to the device
  // name.
  return boardUartDescription(device, boardModel(), error ? std::string() : serial0.string());
}
