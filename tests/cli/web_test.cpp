// pylorn-cli catalogue and download against the test update server on 127.0.0.1.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "cliprocess.h"
#include "jsonfields.h"
#include "support/filesizelimit.h"
#include "support/localserver.h"
#include "support/scratchfolder.h"

namespace {

const char kCatalogue[] =
    "$Pylorn,1.0.0,1000\r\n"
    "@GT-406.bin,2024-03-01,3000,A,GT,1234,4,06\r\n"
    "GT firmware 4.06\r\n"
    "  Faster slewing  \r\n"
    "@OLD-100.bin,2020-01-01,3000,I,GT,1111,1,00\r\n"
    "@HC-210.bin,2024-05-01,2000,a,HC,2222,2,10\r\n"
    "HC firmware 2.10";

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A server folder with the catalogue and two firmware files, and a program folder whose
// settings point at it and which holds one firmware file of its own.
class CliWeb : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(CliProcess::program())) << "build the pylorn-cli target first";
    writeFile(server.path("list.txt"), kCatalogue);
    writeFile(server.path("GT-406.bin"), std::string(3000, 'G'));
    writeFile(server.path("HC-210.bin"), std::string(2000, 'H'));
    writeFile(program.path("mine.bin"), std::string(1000, 'M'));
    writeFile(program.path("Pylorn.ver"), "[VERSIONS]\r\n   Version      = A,OLD,9999,0,01\r\n");
    ASSERT_TRUE(http.started());
    useServer(http.address());
  }
  void useServer(const std::string& address) {
    writeFile(program.path("Pylorn.ini"),
              "[PYLORN]\r\n   URL            = " + address + "/files/list.txt\r\n");
  }
  CliRun run(std::vector<std::string> args) const {
    args.insert(args.end(), {"--folder", program.folder().string()});
    return CliRun(args);
  }

  ScratchFolder server, program;
  LocalServer http{server.folder().string()};
};

// "yyyy-mm-dd" of a file's modification time, in local time.
std::string modifiedDate(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&status.st_mtime));
  return text;
}

TEST_F(CliWeb, CatalogueListsRemoteAndLocalFilesAndRefreshesTheVersionTable) {
  const CliRun listed = run({"catalogue"});
  EXPECT_EQ(listed.exitCode, 0) << listed.errors();
  EXPECT_EQ(listed.errors(), "");
  EXPECT_EQ(listed.output(),
            "Filename  Date        Size  Location\n"
            "GT-406    2024-03-01  3000  Remote\n"
            "HC-210    2024-05-01  2000  Remote\n"
            "mine      " +
                modifiedDate(program.path("mine.bin")) + "  1000  Local\n");
  EXPECT_EQ(readFile(program.path("Pylorn.ver")),
            "[VERSIONS]\r\n"
            "   Version      = A,GT,1234,4,06\r\n"
            "   Version      = I,GT,1111,1,00\r\n"
            "   Version      = A,HC,2222,2,10\r\n");
}

TEST_F(CliWeb, CatalogueAsJsonHasTheDocumentedFields) {
  using namespace jsonfields;
  const CliRun listed = run({"catalogue", "--json"});
  EXPECT_EQ(listed.exitCode, 0) << listed.errors();
  const QJsonObject result = resultIn(listed.output(), {"reached", "files"}, 0);
  EXPECT_TRUE(result["reached"].toBool());
  const QJsonArray files = result["files"].toArray();
  ASSERT_EQ(files.size(), 3);
  for (const QJsonValue& file : files) expectFields(file.toObject(), kCatalogueFile, "a catalogue file");
  EXPECT_EQ(files[0]["file"].toString(), "GT-406.bin");
  EXPECT_EQ(files[0]["size"].toInt(), 3000);
  EXPECT_EQ(files[0]["description"].toString(), "GT firmware 4.06\nFaster slewing\n");
  EXPECT_TRUE(files[0]["online"].toBool());
  EXPECT_FALSE(files[0]["local"].toBool());
  EXPECT_TRUE(files[2]["local"].toBool());

  ClosedPort closed;
  useServer(closed.address());
  const CliRun failed = run({"catalogue", "--json"});
  EXPECT_EQ(failed.exitCode, 4);
  EXPECT_FALSE(resultIn(failed.output(), {"reached", "files"}, 4)["reached"].toBool(true));
}

TEST_F(CliWeb, DownloadWritesFileAndDescriptionDatedByTheCatalogue) {
  const CliRun downloaded = run({"download", "gt-406.bin"});
  EXPECT_EQ(downloaded.exitCode, 0) << downloaded.errors();
  EXPECT_NE(downloaded.output().find("Downloading GT-406.bin : 100%"), std::string::npos)
      << downloaded.output();
  EXPECT_NE(downloaded.output().find("Download Complete\n"), std::string::npos);
  EXPECT_EQ(readFile(program.path("GT-406.bin")), std::string(3000, 'G'));
  EXPECT_EQ(readFile(program.path("GT-406.txt")), "GT firmware 4.06\r\nFaster slewing\r\n");

  struct stat status {};
  ASSERT_EQ(::stat(program.path("GT-406.bin").c_str(), &status), 0);
  std::tm midnight{};
  midnight.tm_year = 2024 - 1900;
  midnight.tm_mon = 2;
  midnight.tm_mday = 1;
  midnight.tm_isdst = -1;
  EXPECT_EQ(status.st_mtime, std::mktime(&midnight));

  const CliRun again = run({"catalogue"});
  EXPECT_NE(again.output().find("GT-406    2024-03-01  3000  Local\n"), std::string::npos) << again.output();
}

TEST_F(CliWeb, DownloadOfANameNotOffered) {
  for (const char* name : {"OLD-100", "nothing"}) {
    SCOPED_TRACE(name);
    const CliRun refused = run({"download", name});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.errors(),
              std::string("pylorn-cli: the update server offers no firmware named ") + name + ".\n");
  }
}

TEST_F(CliWeb, UnreachableServerEndsWithExit4AndKeepsTheVersionTable) {
  ClosedPort closed;
  useServer(closed.address());
  const std::string message =
      "Unable to connect to the Quorvin download site.\n"
      "Check your Internet connection and firewall settings.\n"
      "See pylorn-cli(1) for more details.\n";
  for (const char* command : {"catalogue", "download"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = {command};
    if (std::string(command) == "download") args.push_back("GT-406");
    const CliRun failed = run(args);
    EXPECT_EQ(failed.exitCode, 4);
    EXPECT_EQ(failed.errors(), message);
  }
  EXPECT_EQ(readFile(program.path("Pylorn.ver")), "[VERSIONS]\r\n   Version      = A,OLD,9999,0,01\r\n");
}

// A catalogue that did not arrive whole, or a whole answer that is no catalogue (a captive
// portal's page, compressed bytes), changes nothing and ends with exit 4 and the reason.
TEST_F(CliWeb, ACatalogueThatDidNotArriveWholeOrIsNoneEndsWithExit4AndKeepsTheVersionTable) {
  std::string longCatalogue;
  for (int i = 0; i < 3000; ++i)
    longCatalogue += "@F" + std::to_string(i) + ".bin,2020-01-01,3000,A,GT,1A2B,4,06\r\n";
  writeFile(server.path("cut.txt.cut"), longCatalogue);
  writeFile(server.path("gone.txt.404"), "Not here\r\n@Only.bin,2020-01-01,1,A,GT,0BAD,1,1\r\n");
  writeFile(server.path("fault.txt.500"), "@Only.bin,2020-01-01,1,A,GT,0BAD,1,1\r\n");
  struct Refusal {
    const char* url;
    const char* said;
  };
  const Refusal refusals[] = {
      {"/files/cut.txt", "did not arrive whole (the transfer broke off)"},
      {"/files/gone.txt", "did not arrive whole (the server answered 404)"},
      {"/files/fault.txt", "did not arrive whole (the server answered 500)"},
      {"/loop", "did not arrive whole (the server sent it on in a loop)"},
      {"/captive", "did not send the list of updates (it is a web page, not a list of updates)"},
      {"/gzip", "did not send the list of updates (it is binary data, not a list of updates)"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.url);
    writeFile(program.path("Pylorn.ini"),
              "[PYLORN]\r\n   URL            = " + http.address() + refusal.url + "\r\n");
    const CliRun failed = run({"catalogue"});
    EXPECT_EQ(failed.exitCode, 4);
    EXPECT_NE(failed.errors().find(refusal.said), std::string::npos) << failed.errors();
    EXPECT_EQ(readFile(program.path("Pylorn.ver")), "[VERSIONS]\r\n   Version      = A,OLD,9999,0,01\r\n");
  }
}

// A catalogue line that cannot be used is named in the listing.
TEST_F(CliWeb, CatalogueNamesTheLinesItSkipped) {
  writeFile(server.path("list.txt"), std::string("$Pylorn,1.2.0\r\n") + kCatalogue);
  const CliRun listed = run({"catalogue"});
  EXPECT_EQ(listed.exitCode, 0) << listed.errors();
  const std::string note =
      "Skipped in the list of updates: $Pylorn,1.2.0 (a program line needs a name, a version or date and a "
      "size)";
  EXPECT_NE(listed.output().find(note + "\n"), std::string::npos) << listed.output();
}

TEST_F(CliWeb, ADownloadOfAnotherSizeThanTheCatalogueSaysEndsWithExit4) {
  writeFile(server.path("GT-406.bin"), std::string(1500, 'G'));  // the catalogue says 3000
  const CliRun failed = run({"download", "GT-406"});
  EXPECT_EQ(failed.exitCode, 4);
  EXPECT_NE(failed.errors().find("GT-406.bin could not be downloaded"), std::string::npos) << failed.errors();
  EXPECT_NE(failed.errors().find("the server sends 1500 bytes, and the list of updates gives 3000."),
            std::string::npos)
      << failed.errors();
  EXPECT_FALSE(std::filesystem::exists(program.path("GT-406.bin")));
}

// A hostile catalogue names the program's own files: none is replaced, whatever the executable
// is called, and each refused entry is named.
TEST_F(CliWeb, ACatalogueNamingTheProgramsOwnFilesReplacesNone) {
  writeFile(server.path("list.txt"),
            "@history.bin,2024-03-01,5,A,GT,1234,4,06\r\n\x1b[31mrewritten history\r\n"
            "@Pylorn.ini,2024-03-01,5,A,GT,1235,4,07\r\n"
            "@Pylorn.ver,2024-03-01,5,A,GT,1236,4,08\r\n"
            "$ports,2099-01-01,10\r\n$history.txt,2099-01-01,10\r\n");
  writeFile(server.path("history.bin"), "12345");
  writeFile(server.path("Pylorn.ini"), "[PYLORN]\r\n   URL = evil.example/list.txt\r\n");
  writeFile(program.path("history.txt"), "2026-12-13 12:00:00 | COM1 | a line\n");
  const std::string settings = readFile(program.path("Pylorn.ini"));
  for (const char* name : {"history", "Pylorn"}) {
    SCOPED_TRACE(name);
    const CliRun refused = run({"download", name});
    EXPECT_EQ(refused.exitCode, 2);
    const std::string said = refused.output();
    EXPECT_NE(said.find("Skipped in the list of updates: history.bin (it would replace the program's own "
                        "history.txt)"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Skipped in the list of updates: Pylorn.ini (it would replace the program's own "
                        "Pylorn.ini)"),
              std::string::npos);
    EXPECT_NE(said.find("Skipped in the list of updates: ports (it would replace the program's own ports "
                        "folder)"),
              std::string::npos);
  }
  EXPECT_EQ(readFile(program.path("history.txt")), "2026-12-13 12:00:00 | COM1 | a line\n");
  EXPECT_EQ(readFile(program.path("Pylorn.ini")), settings);
}

// A full disk: the version table is kept and said to be, with its own exit code.
TEST_F(CliWeb, AFullDiskKeepsTheVersionTableAndEndsWithExit5) {
  std::string rows;
  for (int i = 0; i < 100; ++i) rows += "@F" + std::to_string(i) + ".bin,2020-01-01,3000,I,GT,1A2B,4,06\r\n";
  writeFile(server.path("list.txt"), rows);
  const std::string before = readFile(program.path("Pylorn.ver"));
  int exitCode = 0;
  std::string errors;
  {
    FileSizeLimit full(1024);
    const CliRun failed = run({"catalogue"});
    exitCode = failed.exitCode;
    errors = failed.errors();
  }
  EXPECT_EQ(exitCode, 5);
  EXPECT_EQ(errors,
            "Could not save Pylorn.ver: the file is larger than this system allows. The old version table "
            "is kept.\n");
  EXPECT_EQ(readFile(program.path("Pylorn.ver")), before);
}

TEST_F(CliWeb, ADownloadOnAFullDiskNamesTheCauseAndEndsWithExit5) {
  writeFile(server.path("GT-406.bin"), std::string(3000, 'G'));
  int exitCode = 0;
  std::string errors;
  {
    FileSizeLimit full(2048);
    const CliRun failed = run({"download", "GT-406"});
    exitCode = failed.exitCode;
    errors = failed.errors();
  }
  EXPECT_EQ(exitCode, 5);
  EXPECT_NE(errors.find("Could not save GT-406.bin: the file is larger than this system allows."),
            std::string::npos)
      << errors;
  EXPECT_FALSE(std::filesystem::exists(program.path("GT-406.bin")));
}

}  // namespace
