#pragma once

#include <string>
#include <vector>

#include "platform/prompter.h"
#include "platform/serialport.h"

// Why a serial port will not open, or why a hand control may stay silent on one, and what the
// user can do about it, in the user's words. The texts follow the program's own message
// ("Error Opening COM Port") or the programming-mode instructions; they never replace them.

// `port` is what the user chose (a COM name or a device path), `device` the device it maps to
// ("" when it maps to none), `error` what the open reported. Lines end in CR LF.
std::string openFailureAdvice(const std::string& port, const std::string& device, SerialOpenError error);

// The program's message for a port that did not open, "Error Opening COM Port", followed by
// `advice` (the cause and the remedy), which is also its argument.
PromptMessage portNotOpened(const std::string& advice);

// The programs that have `device` open now besides us (a terminal program, a modem manager
// probing it, a braille display driver claiming it), each by name and process number, with how
// to stop the well-known ones; "" when none has.
std::string silenceAdvice(const std::string& device);

// Why `device` must not be sent a bootloader command to find out whether a hand control listens,
// in the user's words, or "" when it may: it is a port of the system console (`consoles`, where a
// login prompt or kernel messages may be), or another program holds it open.
std::string probeSkipReason(const std::string& device, const std::vector<std::string>& consoles);
