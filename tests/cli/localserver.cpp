// The web update tests' server fixture, built into these tests as well; its script stays with it.
#undef PYLORN_TEST_DATA_DIR
#define PYLORN_TEST_DATA_DIR PYLORN_SOURCE_DIR "/tests/webupdate"
#include "../webupdate/localserver.cpp"
