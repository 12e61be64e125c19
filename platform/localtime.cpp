/*
 * Reads the clock once and breaks it down in the local time zone, either as fields or as sortable
 * text.
 */
#include "platform/localtime.h"

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return local;
}

std::string localTimestamp() {
  const std::tm local = localNow();
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}
