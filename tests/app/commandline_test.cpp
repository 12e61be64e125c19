// `Pylorn FILE.bin`, as the desktop's "Open with" starts it: the file is copied into the
// program's folder with its description.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "support/childprocess.h"
#include "support/scratchfolder.h"
#include "tools/hcsim/sampleimage.h"

namespace {

namespace fs = std::filesystem;

TEST(PylornCommandLine, AFirmwareFileGivenIsCopiedIntoTheProgramFolder) {
  ScratchFolder program("program");
  ScratchFolder elsewhere("elsewhere");
  // A copy of the program in a folder of its own: that folder is its program folder.
  fs::copy_file(std::string(PYLORN_BIN_DIR) + "/Pylorn", program.path("Pylorn"));
  const std::vector<uint8_t> image = makeSampleImage(0x3C4D, 2);
  std::ofstream(elsewhere.path("Friend.bin"), std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  std::ofstream(elsewhere.path("Friend.txt")) << "From a friend.\r\n";

  // Started from the folder the file is in, with a name relative to it; the trace file is made
  // there too.
  const fs::path before = fs::current_path();
  fs::current_path(elsewhere.folder());
  ChildProcess pylorn;
  ASSERT_TRUE(pylorn.start({program.path("Pylorn"), "-platform", "offscreen", "Friend.bin"}));
  fs::current_path(before);

  EXPECT_TRUE(waitForFile(program.path("Friend.txt")));
  pylorn.signal(SIGKILL);
  pylorn.wait();
  EXPECT_EQ(readFileBytes(program.path("Friend.bin")), image);
  EXPECT_EQ(readFileText(program.path("Friend.txt")), "From a friend.\r\n");
}

}  // namespace
