// What the program tells a user whose serial port will not open or stays silent: real
// pseudo-terminals, real files, and real processes holding a device.
#include "engine/portproblems.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/portmap.h"
#include "platform/qt/serialportlist.h"
#include "platform/serialdevices.h"
#include "support/childprocess.h"
#include "support/hcsimprocess.h"
#include "support/scratchfolder.h"

namespace {

namespace fs = std::filesystem;

// A pseudo-terminal standing in for a USB adapter, and a folder for what goes with it.
class SerialDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[256] = {};
    ASSERT_EQ(openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
    // The holders started below must not inherit the master side: its holder is the line's far
    // end, which is not counted.
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    device = name;
  }
  void TearDown() override {
    ::close(m_master);
    ::close(m_slave);
  }

  // Another program with `programName` that keeps the device open, as a service would.
  void holdTheDeviceAs(const std::string& programName) {
    const std::string copy = folder.path(programName);
    fs::copy_file("/bin/sleep", copy, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(holder.start({"/bin/sh", "-c", "exec 3<>" + device + "; exec '" + copy + "' 30"}));
    // The shell opens the device before it becomes the program: wait for the program's name.
    auto held = [&] {
      for (const DeviceHolder& h : processesUsing(device))
        if (h.name == programName) return true;
      return false;
    };
    for (int waited = 0; waited < 3000 && !held(); waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  ScratchFolder folder{"serial"};
  std::string device;
  ChildProcess holder;

 private:
  int m_master = -1;
  int m_slave = -1;
};

TEST_F(SerialDevices, AFailedOpenNamesItsCauseAndTheRemedy) {
  std::ofstream(folder.path("plain.txt")) << "not a port";
  // Serial adapters belong to the group dialout; give the stand-in the same owner where we may.
  if (const group* dialout = ::getgrnam("dialout")) [[maybe_unused]]
    int ignored = ::chown(device.c_str(), -1, dialout->gr_gid);
  const std::string group = deviceGroup(device);
  const std::string permission = group == "root" ? "Your user may not open COM5 (" + device + ")."
                                                 : "Your user may not open COM5 (" + device +
                                                       "): it belongs to the group \"" + group +
                                                       "\".\r\nJoin the group with\r\n    sudo usermod -aG " +
                                                       group + " $USER\r\nthen log out and in again.";
  struct Row {
    const char* name;
    std::string port;
    std::string device;
    SerialOpenError error;
    std::string says;
  };
  const std::vector<Row> rows = {
      {"not connected", "COM5", "/dev/ttyUSB97", SerialOpenError::NotFound,
       "COM5 (/dev/ttyUSB97) is not connected. Plug in the cable or USB adapter, or choose another port."},
      {"not a serial device", folder.path("plain.txt"), folder.path("plain.txt"), SerialOpenError::Other,
       folder.path("plain.txt") + " is not a serial port."},
      {"no COM name", "COM", "", SerialOpenError::NotFound, "COM is neither a COM name nor a device."},
      {"permission: the device's group and how to join it", "COM5", device, SerialOpenError::PermissionDenied,
       permission},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(openFailureAdvice(row.port, row.device, row.error), row.says);
  }
  EXPECT_FALSE(group.empty());
}

TEST_F(SerialDevices, APortInUseNamesTheProgramThatHoldsIt) {
  EXPECT_EQ(openFailureAdvice("COM5", device, SerialOpenError::Busy),
            "COM5 (" + device + ") is in use by another program. Close it and try again.");
  holdTheDeviceAs("ModemManager");
  const std::vector<DeviceHolder> holders = processesUsing(device);
  ASSERT_EQ(holders.size(), 1u);
  EXPECT_EQ(holders[0].pid, holder.pid());
  EXPECT_EQ(holders[0].name, "ModemManager");

  const std::string busy = openFailureAdvice("COM5", device, SerialOpenError::Busy);
  EXPECT_EQ(busy.rfind("COM5 (" + device + ") is in use by ModemManager (process " +
                           std::to_string(holder.pid()) + "). Close that program and try again.",
                       0),
            0u)
      << busy;
  EXPECT_NE(busy.find("sudo systemctl stop ModemManager"), std::string::npos) << busy;
  // The same service makes a hand control look silent when the port did open.
  const std::string silent = silenceAdvice(device);
  EXPECT_NE(silent.find("ModemManager (process " + std::to_string(holder.pid()) + ") also has " + device),
            std::string::npos)
      << silent;
}

TEST_F(SerialDevices, BrlttyIsNamedAndSoIsAnyOtherHolderOfASilentPort) {
  holdTheDeviceAs("brltty");
  EXPECT_NE(silenceAdvice(device).find("sudo apt remove brltty"), std::string::npos);
  holder.stop();
  EXPECT_EQ(silenceAdvice(device), "") << "nobody else has it open";
  // A terminal program reading the port takes the hand control's replies as well as a service.
  holdTheDeviceAs("terminal");
  EXPECT_EQ(silenceAdvice(device), "The hand control may not have heard us: terminal (process " +
                                       std::to_string(holder.pid()) + ") also has " + device +
                                       " open. Close that program and try again.");
}

TEST_F(SerialDevices, TwoHoldersAreAskedToCloseInThePlural) {
  holdTheDeviceAs("terminal");
  ChildProcess second;
  const std::string copy = folder.path("minicom");
  fs::copy_file("/bin/sleep", copy, fs::copy_options::overwrite_existing);
  ASSERT_TRUE(second.start({"/bin/sh", "-c", "exec 3<>" + device + "; exec '" + copy + "' 30"}));
  for (int waited = 0; waited < 3000 && processesUsing(device).size() < 2; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string busy = openFailureAdvice("COM5", device, SerialOpenError::Busy);
  EXPECT_NE(busy.find(" and "), std::string::npos) << busy;
  EXPECT_NE(busy.find(". Close those programs and try again."), std::string::npos) << busy;
  const std::string silent = silenceAdvice(device);
  EXPECT_NE(silent.find(" also have " + device + " open. Close those programs and try again."),
            std::string::npos)
      << silent;
}

// A probe writes a bootloader command: never into the console's port or a port in another
// program's hands. The simulated hand control at a pseudo-terminal's far end holds no port.
TEST_F(SerialDevices, AProbeSkipsTheConsolesPortAndAPortAnotherProgramHolds) {
  std::ofstream(folder.path("active")) << "tty0 ttyS0\n";
  EXPECT_EQ(consoleDevices(folder.path("active")), (std::vector<std::string>{"/dev/tty0", "/dev/ttyS0"}));
  EXPECT_TRUE(consoleDevices(folder.path("no-such-list")).empty());

  EXPECT_EQ(probeSkipReason(device, {"/dev/ttyS0"}), "") << "nobody else has it";
  EXPECT_EQ(probeSkipReason(device, {"/dev/tty0", device}),
            "skipped: the system console's port, where a login prompt may listen");
  holdTheDeviceAs("getty");
  EXPECT_EQ(probeSkipReason(device, {}),
            "skipped: in use by getty (process " + std::to_string(holder.pid()) + ")");

  HcsimProcess hcsim{"probe"};
  ASSERT_TRUE(hcsim.start());
  EXPECT_TRUE(processesUsing(fs::canonical(hcsim.port()).string()).empty())
      << "hcsim holds both ends of its terminal, and is the line's far end";
}

// Devices the fixed map does not cover get COM17 and up, remembered in the program's folder.
TEST_F(SerialDevices, DevicesBeyondTheMapKeepTheirNamesAcrossRestarts) {
  const std::string folderPath = folder.folder().string();
  EXPECT_EQ(assignComNumber(folderPath, device), 17);
  EXPECT_EQ(assignComNumber(folderPath, "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"), 18);
  EXPECT_EQ(assignComNumber(folderPath, device), 17) << "the same device, the same name";
  EXPECT_EQ(devicePathFor("COM17", folderPath), device);
  EXPECT_EQ(devicePathFor("COM18", folderPath), "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
  EXPECT_EQ(devicePathFor("COM19", folderPath), "");
  EXPECT_TRUE(CommPortExists("COM17", folderPath));
  EXPECT_FALSE(CommPortExists("COM18", folderPath)) << "remembered, but not plugged in";
  // A ports/COMn link keeps its meaning and wins.
  fs::create_directories(folder.path("ports"));
  fs::create_symlink("/dev/null", folder.path("ports/COM17"));
  EXPECT_EQ(devicePathFor("COM17", folderPath), folder.path("ports/COM17"));
}

}  // namespace
