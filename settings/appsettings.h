#pragma once

#include <string>

// The application's settings and the parts of the update location split from gURL.
struct AppSettings {
  std::string gComPort;       // "COM3", or empty for "None"
  std::string gURL;           // update location
  std::string gDefaultURL;    // the built-in update location
  bool gQueryVerify = false;  // ask before a full verification (only with QUERYVERIFY=True)
  bool gBackupFirst = false;  // offer to save the hand control's firmware before programming
  bool gNightMode = false;    // red on black, for eyes used to the dark
  std::string gRecordFile;    // RECORD: where the serial line is recorded; empty for no recording

  std::string DomainName;
  std::string DomainUser;
  std::string DomainPassword;
  std::string DomainPath;
  std::string DomainDir;
};
