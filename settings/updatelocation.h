#pragma once

#include <string>

// Splits an update location (no scheme: [user:password@]host/path.../catalogue, "\" may stand for
// "/") into the parts the HTTP client needs. For "U:P@H/a/b/c": user U, password P, name H,
// path "/a/b", dir "/c". Every input gives a usable result; see the definition for the odd ones.
void SplitURL(const std::string& location, std::string& user, std::string& password, std::string& name,
              std::string& path, std::string& dir);

// `location` as the trace may show it: a password in it becomes "****" ("U:****@H/a/b/c"), so
// a trace sent along with a problem report gives no secret away.
std::string maskedLocation(const std::string& location);

// The built-in update location, restored from its scrambled form.
std::string DefaultURL();
