#include "settings/updatelocation.h"

#include <algorithm>

namespace {

// The default location with every character code raised by one, so that it does not stand in
// the executable as readable text.
constexpr const char* kScrambledDefault = "vqebuft/qzmpso/fybnqmf0iboedpouspm0vqebuft/uyu";

}  // namespace

// Odd locations, chosen so that the web updates window always gets something it can ask for:
// - No "/" at all (an empty location included): the whole text is the host, as if the location
//   ended in "/": path empty, dir "/".
// - "@" without a ":" before it (a user name without a password, or a ":port" after the host):
//   the user is the text before the first "@", the password is empty, the host the text after it.
void SplitURL(const std::string& location, std::string& user, std::string& password, std::string& name,
              std::string& path, std::string& dir) {
  std::string text = location;
  std::replace(text.begin(), text.end(), '\\', '/');
  user.clear();
  password.clear();

  const size_t first = text.find('/');
  if (first == std::string::npos) {
    name = text;
    path.clear();
    dir.assign(1, '/');
  } else {
    const size_t last = text.rfind('/');
    name = text.substr(0, first);
    path = text.substr(first, last - first);
    dir = text.substr(last);
  }

  const size_t at = name.find('@');
  if (at == std::string::npos) return;
  const size_t colon = name.find(':');
  if (colon != std::string::npos && colon < at) {
    user = name.substr(0, colon);
    password = name.substr(colon + 1, at - colon - 1);
  } else {
    user = name.substr(0, at);
  }
  name = name.substr(at + 1);
}

std::string maskedLocation(const std::string& location) {
  // The same reading as SplitURL's: the password lies between the first ":" and the "@" of the
  // part before the first "/" (or "\").
  const size_t end = location.find_first_of("/\\");
  const size_t at = location.substr(0, end).find('@');
  const size_t colon = location.find(':');
  if (at == std::string::npos || colon == std::string::npos || colon > at || colon + 1 == at) return location;
  return location.substr(0, colon + 1) + "****" + location.substr(at);
}

std::string DefaultURL() {
  std::string result;
  for (const char* c = kScrambledDefault; *c != '\0'; ++c) result += static_cast<char>(*c - 1);
  return result;
}
