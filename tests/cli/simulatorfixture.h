#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cliprocess.h"
#include "support/hcsimprocess.h"

// pylorn-cli against hcsim on a pseudo-terminal: the simulator's folder is the program's folder
// (COM1 is there), with a sample image of release 1234 that its version table knows as GT 4.06.
class CliOnSimulator : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(CliProcess::program())) << "build the pylorn-cli target first";
    image = hcsim.makeImage("1234");
    ASSERT_FALSE(image.empty());
    std::ofstream(hcsim.path("Pylorn.ver"), std::ios::binary)
        << "[VERSIONS]\r\n   Version      = A,GT,1234,4,06\r\n";
  }
  std::vector<std::string> inFolder(std::vector<std::string> args) const {
    args.insert(args.end(), {"--folder", hcsim.folder()});
    return args;
  }

  HcsimProcess hcsim{"cli"};
  std::string image;
};
