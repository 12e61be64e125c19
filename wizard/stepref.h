#pragma once

#include <optional>
#include <string>
#include <variant>

// A step reference as the wizard accepts it: a step number, a page key, or nothing.
// A key is stored exactly as given to `AddPage`; text that reads as a number ("2", " 3.5 ")
// always means that step number and is never looked up among the keys.
class StepRef {
 public:
  StepRef() = default;  // nothing: names no step
  StepRef(int number) : m_value(static_cast<double>(number)) {}
  StepRef(double number) : m_value(number) {}
  StepRef(const char* text) : m_value(std::string(text)) {}
  StepRef(std::string text) : m_value(std::move(text)) {}

  bool isMissing() const { return std::holds_alternative<std::monostate>(m_value); }
  // A number, or text that reads as one: its value rounded to the nearest integer, halves to
  // even. Empty when the reference is not numeric.
  std::optional<long long> number() const;
  // The text of a reference given as text (numeric or not); empty otherwise.
  const std::string* text() const { return std::get_if<std::string>(&m_value); }
  // A reference that can name a step at all: not missing and not an empty text.
  bool isValidKey() const;
  // True for a valid key that is text and not numeric: one that is looked up among the keys.
  bool isTextKey() const { return isValidKey() && text() && !number(); }

 private:
  std::variant<std::monostate, double, std::string> m_value;
};

// True when `text` is a whole decimal number: blanks, an optional sign, digits with an optional
// fraction, blanks.
bool isNumericText(const std::string& text);
