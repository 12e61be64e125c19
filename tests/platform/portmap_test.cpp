#include "platform/portmap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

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

// Listing the ports writes nothing: a device beyond the map gets the next free name for the
// list, and is remembered only once it is used.
TEST(PortMap, ListingNumbersWithoutWriting) {
  const ScratchFolder scratch("portmap");
  const std::string folder = scratch.folder().string();
  ASSERT_TRUE(rememberComNumber(folder, 17, "/dev/serial/by-id/usb-FTDI-if00"));
  std::map<int, std::string> assigned = assignedPorts(folder);
  EXPECT_EQ(listedComNumber(assigned, "/dev/serial/by-id/usb-FTDI-if00"), 17) << "remembered";
  EXPECT_EQ(listedComNumber(assigned, "/dev/ttyAMA0"), 18) << "the next free name";
  EXPECT_EQ(listedComNumber(assigned, "/dev/ttyAMA0"), 18) << "the same within one listing";
  EXPECT_EQ(assignedPorts(folder).size(), 1u) << "nothing written";
  EXPECT_EQ(devicePathFor("COM18", folder), "");

  ASSERT_TRUE(rememberComNumber(folder, 18, "/dev/ttyAMA0"));
  EXPECT_EQ(devicePathFor("COM18", folder), "/dev/ttyAMA0");
  EXPECT_EQ(devicePathFor("COM17", folder), "/dev/serial/by-id/usb-FTDI-if00");

  // Another program gave COM19 to its device after this one listed it for another.
  ASSERT_TRUE(rememberComNumber(folder, 19, "/dev/rfcomm0"));
  EXPECT_FALSE(rememberComNumber(folder, 19, "/dev/ttyAMA1")) << "a taken number is not taken away";
  EXPECT_EQ(devicePathFor("COM19", folder), "/dev/rfcomm0");
}

// A device of the fixed map keeps its COM name, even when a link lends that name to another
// device: it never moves to COM17.
TEST(PortMap, DevicesOfTheMapNeverGetANameBeyondIt) {
  struct Row {
    const char* device;
    bool mapped;
  };
  const Row rows[] = {
      {"/dev/ttyS0", true},    {"/dev/ttyS3", true},     {"/dev/ttyS4", false},   {"/dev/ttyUSB7", true},
      {"/dev/ttyUSB8", false}, {"/dev/ttyACM3", true},   {"/dev/ttyACM4", false}, {"/dev/ttyAMA0", false},
      {"/dev/ttyS", false},    {"/dev/ttyUSB10", false}, {"/dev/rfcomm0", false},
  };
  for (const Row& row : rows) EXPECT_EQ(isMappedDevice(row.device), row.mapped) << row.device;
}

// Two programs adding their ports to ports.txt at once (two threads here, each with descriptors
// of its own, as two programs have): every port keeps a number of its own, none is lost.
TEST(PortMap, TwoProgramsAddingPortsAtOnceLoseNoneOfThem) {
  ScratchFolder folder("portmap");
  const std::string where = folder.folder().string();
  constexpr int kEach = 25;
  auto add = [&where](const std::string& prefix) {
    for (int i = 0; i < kEach; ++i) EXPECT_NE(assignComNumber(where, prefix + std::to_string(i)), 0);
  };
  std::thread first(add, "/dev/serial/by-id/first-");
  std::thread second(add, "/dev/serial/by-id/second-");
  first.join();
  second.join();
  const std::map<int, std::string> assigned = assignedPorts(where);
  EXPECT_EQ(assigned.size(), 2u * kEach);
  std::set<std::string> keys;
  for (const auto& [number, key] : assigned) keys.insert(key);
  EXPECT_EQ(keys.size(), 2u * kEach) << "one number each";
}

}  // namespace
