#pragma once

#include <string>

#include "platform/prompter.h"

// A message about one block of the flash: `lead` followed by "Bank: b, Block: k", with the bank
// and the block as its arguments.
inline PromptMessage blockMessage(PromptKind kind, const char* lead, int bank, int block) {
  const std::string bankText = std::to_string(bank);
  const std::string blockText = std::to_string(block);
  return {kind, lead + ("Bank: " + bankText + ", Block: " + blockText), {bankText, blockText}};
}
