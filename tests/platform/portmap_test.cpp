#include "platform/portmap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/scratchfolder.h"

namespace {

namespace fs = std::filesystem;

TEST(PortMap, BuiltInTable) {
  struct Case {
    const char* name;
    const char* device;
  };
  const Case cases[] = {
      {"COM1", "/dev/ttyS0"},
      {"COM4", "/dev/ttyS3"},
      {"COM5", "/dev/ttyUSB0"},
      {"COM12", "/dev/ttyUSB7"},
      {"COM13", "/dev/ttyACM0"},
      {"COM16", "/dev/ttyACM3"},
      {"COM17", ""},
      {"COM0", ""},
      {"", ""},
      {"COMX", ""},
      {"com1", ""},
      {"/dev/pts/7", "/dev/pts/7"},
  };
  for (const Case& c : cases) EXPECT_EQ(devicePathFor(c.name, "/nonexistent"), c.device) << c.name;
}

TEST(PortMap, PortNumberIsTheNumberAfterCom) {
  EXPECT_EQ(comPortNumber("COM3"), 3);
  EXPECT_EQ(comPortNumber("COM12"), 12);
  EXPECT_EQ(comPortNumber("COM"), 0);
  EXPECT_EQ(comPortNumber("LPT1"), 0);
  EXPECT_EQ(comPortNumber("COM1x"), 0);
}

TEST(PortMap, LinkInProgramFolderWins) {
  const ScratchFolder scratch("portmap");
  const fs::path folder = scratch.folder();
  fs::create_directories(folder / "ports");
  fs::create_symlink("/dev/null", folder / "ports" / "COM3");
  fs::create_symlink("/nowhere/at/all", folder / "ports" / "COM14");
  std::ofstream(folder / "ports" / "COM5") << "not a link";

  EXPECT_EQ(devicePathFor("COM3", folder.string()), (folder / "ports" / "COM3").string());
  EXPECT_EQ(devicePathFor("COM14", folder.string()), (folder / "ports" / "COM14").string())
      << "a dangling link still names the port: opening it then fails";
  EXPECT_EQ(devicePathFor("COM5", folder.string()), "/dev/ttyUSB0") << "only a link overrides the table";
  EXPECT_EQ(devicePathFor("COM4", folder.string()), "/dev/ttyS3");
}

}  // namespace
