#include "platform/version.h"

ProgramVersion programVersion() {
  return {PYLORN_VERSION_MAJOR, PYLORN_VERSION_MINOR, PYLORN_VERSION_PATCH};
}
