// A program folder that takes no file: on a read-only disk (EROFS; here the folder bind-mounted
// read-only onto itself, which needs the right to mount) or not writable by the user (EACCES;
// here pylorn-cli run as "nobody", which needs root to become). The version table, a download,
// `read` and the history line each name the file and the cause, and a local file problem ends
// with exit 5. Where the test may not mount or change user, it is skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "cliprocess.h"
#include "simulatorfixture.h"
#include "support/localserver.h"
#include "support/readonlymount.h"
#include "support/scratchfolder.h"

namespace {

namespace fs = std::filesystem;

enum class Denial { ReadOnlyDisk, NoPermission };

std::string denialName(const ::testing::TestParamInfo<Denial>& info) {
  return info.param == Denial::ReadOnlyDisk ? "ReadOnlyDisk" : "NoPermission";
}

// What pylorn-cli says of the cause.
std::string causeOf(Denial denial) {
  return denial == Denial::ReadOnlyDisk ? "the folder is on a read-only disk" : "permission denied";
}

// Makes `folder` refuse new files the way `denial` says, until the object goes; `skipReason()`
// is not empty when this machine does not allow it.
class DeniedFolder {
 public:
  DeniedFolder(const std::string& folder, Denial denial) : m_denial(denial) {
    if (denial == Denial::ReadOnlyDisk) {
      m_readOnly = std::make_unique<ReadOnlyMount>(folder);
      if (!m_readOnly->mounted()) m_skip = "cannot mount here (not root, or no right to mount)";
      return;
    }
    if (::geteuid() != 0) {
      m_skip = "only root can run the program as another user";
      return;
    }
    // "nobody" may read and enter the folder and every folder above it, and write nothing.
    for (fs::path at = folder; at != at.root_path(); at = at.parent_path())
      fs::permissions(at, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  }
  const std::string& skipReason() const { return m_skip; }
  // What runs pylorn-cli: as itself, or as "nobody".
  std::vector<std::string> runner() const {
    if (m_denial == Denial::ReadOnlyDisk) return {};
    return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }

 private:
  Denial m_denial;
  std::unique_ptr<ReadOnlyMount> m_readOnly;
  std::string m_skip;
};

class CliDeniedWebFolder : public ::testing::TestWithParam<Denial> {
 protected:
  void SetUp() override {
    std::ofstream(server.path("list.txt"), std::ios::binary)
        << "@GT-406.bin,2024-03-01,3000,A,GT,1234,4,06\r\nGT firmware 4.06\r\n";
    std::ofstream(server.path("GT-406.bin"), std::ios::binary) << std::string(3000, 'G');
    std::ofstream(program.path("Pylorn.ver"), std::ios::binary) << kOldTable;
    ASSERT_TRUE(http.started());
    std::ofstream(program.path("Pylorn.ini"), std::ios::binary)
        << "[PYLORN]\r\n   URL            = " + http.address() + "/files/list.txt\r\n";
  }
  CliRun run(const DeniedFolder& denied, std::vector<std::string> args) const {
    args.insert(args.end(), {"--folder", program.folder().string()});
    return CliRun(args, {}, denied.runner());
  }

  static constexpr const char* kOldTable = "[VERSIONS]\r\n   Version      = A,OLD,9999,0,01\r\n";
  ScratchFolder server{"ro-server"}, program{"ro-program"};
  LocalServer http{server.folder().string()};
};

TEST_P(CliDeniedWebFolder, TheVersionTableADownloadAndReadNameTheFileAndTheCause) {
  const DeniedFolder denied(program.folder().string(), GetParam());
  if (!denied.skipReason().empty()) GTEST_SKIP() << denied.skipReason();
  const std::string cause = causeOf(GetParam());

  const CliRun catalogue = run(denied, {"catalogue"});
  EXPECT_EQ(catalogue.exitCode, 5);
  EXPECT_NE(
      catalogue.errors().find("Could not save Pylorn.ver: " + cause + ". The old version table is kept."),
      std::string::npos)
      << catalogue.errors();
  EXPECT_EQ(readFileText(program.path("Pylorn.ver")), kOldTable);

  // A download refreshes the version table first, the first file it cannot write.
  const CliRun download = run(denied, {"download", "GT-406"});
  EXPECT_EQ(download.exitCode, 5);
  EXPECT_NE(download.errors().find("Could not save Pylorn.ver: " + cause + "."), std::string::npos)
      << download.errors();
  EXPECT_FALSE(fs::exists(program.path("GT-406.bin")));

  // Found out before the 14-minute read, not after: no hand control is even asked.
  const CliRun read = run(denied, {"read", program.path("saved.bin"), "--port", "/dev/null"});
  EXPECT_EQ(read.exitCode, 5);
  EXPECT_NE(read.errors().find("Could not save saved.bin: " + cause + "."), std::string::npos)
      << read.errors();
}

INSTANTIATE_TEST_SUITE_P(Denials, CliDeniedWebFolder,
                         ::testing::Values(Denial::ReadOnlyDisk, Denial::NoPermission), denialName);

// The history line of an operation on the hand control, in a folder that takes no line.
class CliDeniedHistory : public CliOnSimulator, public ::testing::WithParamInterface<Denial> {};

TEST_P(CliDeniedHistory, AnOperationWhoseHistoryLineCannotBeWrittenSaysSo) {
  ASSERT_TRUE(hcsim.start({"--image", image}));
  // "nobody" may use the simulator's terminal.
  ::chmod(hcsim.terminal().c_str(), 0666);
  const DeniedFolder denied(hcsim.folder(), GetParam());
  if (!denied.skipReason().empty()) GTEST_SKIP() << denied.skipReason();
  const CliRun verify(inFolder({"verify", image, "--port", "COM1", "--fast"}), {}, denied.runner());
  EXPECT_NE(verify.errors().find("Could not save history.txt: " + causeOf(GetParam()) +
                                 ". This operation is not in the history."),
            std::string::npos)
      << verify.errors();
  EXPECT_EQ(verify.exitCode, 5) << "the comparison was clean, its record is lost";
  EXPECT_FALSE(fs::exists(hcsim.path("history.txt")));
}

INSTANTIATE_TEST_SUITE_P(Denials, CliDeniedHistory,
                         ::testing::Values(Denial::ReadOnlyDisk, Denial::NoPermission), denialName);

}  // namespace
