#pragma once

#include <string>

// The serial port a small board wires to its pin header, told apart from the others in the
// port list: on a Raspberry Pi the hand control's cable goes to GPIO 14 (TXD) and 15 (RXD).

inline constexpr const char* kRaspberryPiUart = "Raspberry Pi UART (GPIO 14/15)";

// The board the program runs on, as the device tree names it ("Raspberry Pi 4 Model B Rev 1.4");
// "" on a machine without a device tree (a PC).
std::string boardModel();

// The description of `device` when it is the board's header UART, else "". `model` is the
// board's model, `serial0` the device /dev/serial0 leads to ("" when there is none): on a
// Raspberry Pi that alias names the UART on GPIO 14/15; without it, /dev/ttyAMA* and /dev/ttyS0
// are taken for that UART.
std::string boardUartDescription(const std::string& device, const std::string& model,
                                 const std::string& serial0);

// The same for the running machine.
std::string boardUartDescription(const std::string& device);
