#include "platform/filetimes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

bool setModifiedToLocalMidnight(const std::string& path, int year, int month, int day) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_isdst = -1;  // whatever daylight saving time says for that day
  const std::time_t midnight = std::mktime(&local);
  // mktime rolls 31 February over into March; such a day is no date.
  if (midnight == static_cast<std::time_t>(-1) || local.tm_year != year - 1900 || local.tm_mon != month - 1 ||
      local.tm_mday != day)
    return false;

  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // last access stays
  times[1].tv_sec = midnight;
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::string localModifiedDate(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  std::tm local{};
  if (::localtime_r(&info.st_mtim.tv_sec, &local) == nullptr) return {};
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}
