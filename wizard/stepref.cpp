/*
 * Reads step references: isNumericText decides whether text stands for a step number, number()
 * gives the integer of a stored number or of numeric text, and isValidKey refuses a missing
 * reference and empty text.
 */
#include "wizard/stepref.h"

#include <cmath>

#include "text/numbers.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Examples: " -3.5 " and "3." and ".5" are numeric; "." has no digit, and "1e3" or "3 4" leave
// characters unread, so they are not.
bool isNumericText(const std::string& text) {
  size_t at = 0;
  const size_t end = text.size();
  while (at < end && isBlank(text[at])) ++at;
  if (at < end && (text[at] == '+' || text[at] == '-')) ++at;
  size_t digits = 0;
  for (; at < end && isDigit(text[at]); ++at) ++digits;
  if (at < end && text[at] == '.') {
    ++at;
    for (; at < end && isDigit(text[at]); ++at) ++digits;
  }
  while (at < end && isBlank(text[at])) ++at;
  return digits > 0 && at == end;
}

std::optional<long long> StepRef::number() const {
  if (const double* value = std::get_if<double>(&m_value)) {
    if (!std::isfinite(*value)) return std::nullopt;
    // Far beyond any step number; kept finite so the conversion below stays defined.
    const double bounded = std::fmax(-1e15, std::fmin(1e15, *value));
    // 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<long long>(std::nearbyint(bounded));  // the default rounding: halves to even
  }
  if (const std::string* value = text(); value && isNumericText(*value)) return LeadingNumber(*value);
  return std::nullopt;
}

bool StepRef::isValidKey() const {
  if (isMissing()) return false;
  // Any number, 0 included, is a valid key; only text can be empty.
  if (const std::string* value = text()) return !value->empty();
  return true;
}
