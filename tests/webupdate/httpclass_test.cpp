/*
 * Tests HTTPClass against a local python3 server whose paths give text or binary bodies of a
 * chosen size, echoes, redirects, broken or slow transfers and an authentication check, plus a
 * silent server and a closed port. Each request first opens a connection with OpenHTTP, then sends
 * through SendRequest for text or SendRequestBinary for bytes. The outcome is read from the
 * returned body, the Progress callback, LastProblem, LastFailure and LastResponseComplete. The
 * client runs on a VirtualHost, so its processEvents calls can be counted. A ScriptedPrompter
 * checks that the client never prompts on its own.
 */
#include "webupdate/httpclass.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "diag/tracefile.h"
#include "support/localserver.h"
#include "support/scratchfolder.h"
#include "support/scriptedprompter.h"
#include "support/virtualhost.h"

namespace {

// The exact texts HttpProblemMessage must give, with CR LF between lines.
const char kConnectionMessage[] =
    "Unable to connect to the Quorvin download site.\r\n"
    "Check your Internet connection and firewall settings.\r\n"
    "See Help for more details.";
const char kUnauthorisedMessage[] =
    "Unable to connect to the Quorvin download site.\r\n"
    "User is Unauthorised!\r\n"
    "See Help for more details.";

// Short enough that a silent server costs about a second of test time.
const HttpTimeouts kTestTimeouts{2000, 300};

// Repeats a 46-byte line and cuts it to n bytes, so the body the server sends for any size is
// known in advance.
std::string textBody(size_t n) {
  const std::string pattern = "The quick brown fox jumps over the lazy dog.\r\n";
  std::string body;
  while (body.size() < n) body += pattern;
  return body.substr(0, n);
}

// Byte i is i mod 256, so every byte value occurs, and a dropped or shifted byte fails the
// comparison; 3000 bytes wrap the pattern eleven times.
std::vector<uint8_t> binaryBody(size_t n) {
  std::vector<uint8_t> body(n);
  for (size_t i = 0; i < n; ++i) body[i] = static_cast<uint8_t>(i % 256);
  return body;
}

class HttpClientTest : public ::testing::Test {
 protected:
  // One server and folder are shared by every test of the suite. TearDownTestSuite stops the
  // server before removing the folder it serves.
  static void SetUpTestSuite() {
    s_root = std::make_unique<ScratchFolder>();
    s_server = std::make_unique<LocalServer>(s_root->folder().string());
  }
  static void TearDownTestSuite() {
    s_server.reset();
    s_root.reset();
  }

  void SetUp() override {
    ASSERT_TRUE(s_server->started()) << "python3 test server did not start";
    // Collects every received count the client reports, so a test can see how a body was split.
    http.Progress = [this](int32_t received) { progress.push_back(received); };
  }

  std::string get(const std::string& path, const std::string& server = s_server->address()) {
    EXPECT_TRUE(http.OpenHTTP(server, 80));
    return http.SendRequest(path, "GET", "", true);
  }
  std::vector<uint8_t> getBinary(const std::string& path, const std::string& server = s_server->address()) {
    EXPECT_TRUE(http.OpenHTTP(server, 80));
    return http.SendRequestBinary(path, "GET", "", true);
  }

  static std::unique_ptr<ScratchFolder> s_root;
  static std::unique_ptr<LocalServer> s_server;

  VirtualHost host;
  ScriptedPrompter prompter;
  TraceFile trace;
  HTTPClass http{host, trace, kTestTimeouts};
  std::vector<int32_t> progress;
};

std::unique_ptr<ScratchFolder> HttpClientTest::s_root;
std::unique_ptr<LocalServer> HttpClientTest::s_server;

TEST(URLEncode, KeepsOnlyLettersAndDigits) {
  struct Row {
    const char* name;
    std::string data;
    std::string expected;
  };
  // Only ASCII letters and digits pass. Every other byte, including - _ . ~ and a blank, becomes %
  // and two upper-case hex digits, and a NUL keeps both digits as %00.
  const std::vector<Row> rows = {
      {"letters and digits", "AZaz09", "AZaz09"},
      {"space is not plus", "a b", "a%20b"},
      {"punctuation that URLs often keep", "x-y_z.1~", "x%2Dy%5Fz%2E1%7E"},
      {"reserved characters", "&=+/?%", "%26%3D%2B%2F%3F%25"},
      {"leading zero kept", std::string("\0\n", 2), "%00%0A"},
      {"byte above ASCII", "\xE9", "%E9"},
      {"empty", "", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(HTTPClass::URLEncode(row.data), row.expected) << row.name;
}

// Field names are matched regardless of letter case. Setting KEY replaces Key's value but keeps
// the first spelling and place, and an unknown name reads as empty. query() joins name=value pairs
// with & and encodes each value, so "v 24" becomes v%20.
TEST(HttpFields, NamesIgnoreLetterCaseAndTheTableGrows) {
  VirtualHost host;
  ScriptedPrompter prompter;
  TraceFile trace;
  HTTPClass http(host, trace);
  EXPECT_EQ(http.query(), "");
  EXPECT_EQ(http.Fields("never"), "");

  http.Fields("Key", "first");
  http.Fields("KEY", "second");
  EXPECT_EQ(http.Fields("key"), "second");
  EXPECT_EQ(http.query(), "Key=second");

  // More fields than the first table holds: all kept, in the order they were first set.
  std::string expected = "Key=second";
  for (int i = 0; i < 25; ++i) {
    // A named number: a literal put before a temporary trips GCC 12's -Wrestrict at -O3.
    const std::string n = std::to_string(i);
    http.Fields("f" + n, "v " + n);
    expected += "&f" + n + "=v%20" + n;
  }
  // F24 still finds f24 once the table has grown.
  EXPECT_EQ(http.Fields("F24"), "v 24");
  EXPECT_EQ(http.query(), expected);
}

TEST_F(HttpClientTest, FieldsGoInThePathOrTheBodyByMethod) {
  struct Row {
    const char* name;
    bool withFields;
    std::string method;
    std::string echoed;
  };
  const std::string form = "Content-Type: application/x-www-form-urlencoded";
  // GET appends the query after ? in the path, while POST sends it as a form-encoded body with its
  // Content-Type, and the method is upper-cased first. /echo answers with what it received, one
  // item per line.
  const std::vector<Row> rows = {
      {"GET without fields", false, "GET", "GET /echo/p"},
      {"POST without fields", false, "POST", "POST /echo/p"},
      {"GET appends the query", true, "GET", "GET /echo/p?A=1&b=x%20y"},
      {"POST sends the body", true, "POST", "POST /echo/p\n" + form + "\nBody: A=1&b=x%20y"},
      {"method in any letter case", true, "post", "POST /echo/p\n" + form + "\nBody: A=1&b=x%20y"},
  };
  for (const Row& row : rows) {
    // A fresh client for each row, so fields set for one row are not sent with the next.
    HTTPClass client(host, trace, kTestTimeouts);
    if (row.withFields) {
      client.Fields("A", "1");
      client.Fields("b", "x y");
    }
    ASSERT_TRUE(client.OpenHTTP(s_server->address()));
    EXPECT_EQ(client.SendRequest("/echo/p", row.method, "", true), row.echoed) << row.name;
  }
  EXPECT_TRUE(prompter.prompts().empty());
}

// 2500 bytes arrive in 1024-byte pieces. Progress reports 1024, 2048 and 2500, then the total once
// more at the end, and a text request calls processEvents once per report, four times here.
TEST_F(HttpClientTest, TextBodyArrivesInChunksWithEventsBetween) {
  EXPECT_EQ(get("/text/2500"), textBody(2500));
  EXPECT_EQ(progress, (std::vector<int32_t>{1024, 2048, 2500, 2500}));
  EXPECT_EQ(host.processEventsCalls(), 4);
  EXPECT_TRUE(prompter.prompts().empty());
}

// The closing report repeats the count even when the last piece filled a whole chunk, so 1024
// appears twice.
TEST_F(HttpClientTest, BodyOfExactlyOneChunkReportsItTwice) {
  EXPECT_EQ(get("/text/1024"), textBody(1024));
  EXPECT_EQ(progress, (std::vector<int32_t>{1024, 1024}));
}

// Each empty body, text and then binary, gives a single report of 0 and no prompt.
TEST_F(HttpClientTest, EmptyBodyIsEmptyWithoutMessage) {
  EXPECT_EQ(get("/text/0"), "");
  EXPECT_TRUE(getBinary("/binary/0").empty());
  EXPECT_EQ(progress, (std::vector<int32_t>{0, 0}));
  EXPECT_TRUE(prompter.prompts().empty());
}

// A binary request reports progress like text but never calls processEvents.
TEST_F(HttpClientTest, BinaryBodyIsByteExactWithoutEventsBetweenChunks) {
  EXPECT_EQ(getBinary("/binary/3000"), binaryBody(3000));
  EXPECT_EQ(progress, (std::vector<int32_t>{1024, 2048, 3000, 3000}));
  EXPECT_EQ(host.processEventsCalls(), 0);
  EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(HttpClientTest, BasicAuthenticationAcceptedAndRefused) {
  // Credentials given to OpenHTTP are used for later requests; reopening without them at 890 drops
  // them again.
  ASSERT_TRUE(http.OpenHTTP(s_server->address(), 80, "user", "secret"));
  EXPECT_EQ(http.SendRequest("/auth", "GET", "", true), "Welcome");
  EXPECT_TRUE(prompter.prompts().empty());

  // The server's refusal is an HTML page saying so: the problem is named, the text is dropped.
  ASSERT_TRUE(http.OpenHTTP(s_server->address(), 80, "user", "wrong"));
  EXPECT_EQ(http.SendRequest("/auth", "GET", "", true), "");
  EXPECT_EQ(http.LastProblem(), HttpProblem::Unauthorised);

  // A refused download is no file, and binary requests name no unauthorised problem.
  EXPECT_TRUE(http.SendRequestBinary("/auth", "GET", "", true).empty());
  // Each request sets LastProblem afresh, so the binary refusal leaves None after the text
  // request's Unauthorised.
  EXPECT_EQ(http.LastProblem(), HttpProblem::None);
  ASSERT_TRUE(http.OpenHTTP(s_server->address(), 80));
  EXPECT_EQ(http.SendRequest("/auth", "GET", "", true), "");
  EXPECT_EQ(http.LastProblem(), HttpProblem::Unauthorised);
  EXPECT_TRUE(prompter.prompts().empty()) << "the client shows nothing itself";
}

// The refusal page is recognised whatever its letter case.
TEST_F(HttpClientTest, UnauthorisedPageInLowerCaseIsRecognised) {
  EXPECT_EQ(get("/unauth-lower"), "");
  EXPECT_EQ(http.LastProblem(), HttpProblem::Unauthorised);
}

// A 404 page's text is returned by SendRequest, but SendRequestBinary gives nothing for it.
TEST_F(HttpClientTest, ErrorPageIsTextButNeverADownload) {
  EXPECT_EQ(get("/missing"), "File not found");
  EXPECT_TRUE(getBinary("/missing").empty());
  EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(HttpClientTest, TransferThatBreaksOffIsNoDownload) {
  // Text keeps what arrived; bytes of an incomplete file are never handed out.
  EXPECT_EQ(get("/broken"), textBody(1500));
  EXPECT_TRUE(getBinary("/broken").empty());
  EXPECT_TRUE(getBinary("/trickle").empty());
  EXPECT_TRUE(prompter.prompts().empty());
}

// Only a whole body counts: what the caller may keep, and what the client says of it.
TEST_F(HttpClientTest, OnlyAWholeBodyIsComplete) {
  struct Row {
    const char* name;
    std::string path;
    const char* failure;
  };
  // LastResponseComplete is true only for the whole body, and LastFailure says in words what went
  // wrong. LastProblem stays None, since the server was reached and answered HTTP. Every
  // incomplete case also yields no binary body.
  const std::vector<Row> rows = {
      {"whole", "/text/3000", ""},
      {"error page", "/missing", "the server answered 404"},
      {"broken off before its announced length", "/broken", "the transfer broke off"},
      {"redirected in a loop", "/loop", "the server sent it on in a loop"},
      {"redirected to another scheme", "/redirect/ftp%3A%2F%2F127.0.0.1%2Flist.txt",
       "the server sent it on to ftp://127.0.0.1/list.txt, which is refused"},
      {"endless", "/endless", "the answer was larger than expected"},
      {"dripping below the minimum rate", "/drip/60", "the transfer was too slow"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    get(row.path);
    EXPECT_EQ(http.LastResponseComplete(), std::string(row.failure).empty());
    EXPECT_EQ(http.LastFailure(), row.failure);
    EXPECT_EQ(http.LastProblem(), HttpProblem::None);
    if (!std::string(row.failure).empty()) {
      EXPECT_TRUE(getBinary(row.path).empty());
    }
  }
  EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(HttpClientTest, AnEndlessBodyIsRefusedAtTheLimit) {
  // With the limit set to 100000, the endless body is cut at or below it and marked incomplete,
  // and no progress report goes past it.
  http.setBodyLimit(100000);
  EXPECT_LE(get("/endless").size(), 100000u);
  EXPECT_FALSE(http.LastResponseComplete());
  EXPECT_LE(progress.back(), 100000);
}

// A server that took the connection and never answered is named as such, not as a network
// that cannot be reached.
TEST_F(HttpClientTest, SilentServerIsNamedAfterTheStallTimeOut) {
  SilentServer silent;
  EXPECT_EQ(get("/list.txt", silent.address()), "");
  EXPECT_EQ(http.LastProblem(), HttpProblem::NoAnswer);
  EXPECT_EQ(http.LastFailure(), "the server took the connection and never answered");
  // No byte arrives from the silent server, so neither request reports any progress.
  EXPECT_TRUE(getBinary("/file.bin", silent.address()).empty());
  EXPECT_EQ(http.LastProblem(), HttpProblem::NoAnswer);
  EXPECT_TRUE(progress.empty());
}

// Redirects that end nowhere, and an answer that is no HTTP, say what happened.
TEST_F(HttpClientTest, RefusedRedirectsAndGarbageAreNamed) {
  // Nothing listens at this address. The redirect target is sent URL-encoded in the path and
  // appears decoded in LastFailure.
  ClosedPort closed;
  get("/redirect/http%3A%2F%2F" + closed.address() + "%2Flist.txt");
  EXPECT_EQ(http.LastFailure(),
            "the server sent it on to http://" + closed.address() + "/list.txt, which could not be reached");
  EXPECT_EQ(http.LastProblem(), HttpProblem::None) << "the server was reached; the failure says the rest";
  get("/garbage");
  EXPECT_EQ(http.LastProblem(), HttpProblem::NotHttp);
  EXPECT_EQ(http.LastFailure(), "the server's answer was no HTTP");
}

// A transfer that keeps the minimum rate still ends at its deadline: the base time plus its size
// at the rate every transfer must reach.
TEST_F(HttpClientTest, ATransferPastItsDeadlineIsNamed) {
  HttpTimeouts timeouts = kTestTimeouts;
  // With a minimum of 1 byte per stall, the slow drip passes the rate check, so only the overall
  // deadline can end it; the failure states that deadline in seconds.
  timeouts.minimumBytesPerStall = 1;
  timeouts.baseMs = 300;
  timeouts.bytesPerSecond = 100000;
  HTTPClass slow(host, trace, timeouts);
  ASSERT_TRUE(slow.OpenHTTP(s_server->address(), 80));
  EXPECT_TRUE(slow.SendRequestBinary("/drip/100", "GET", "", true).empty());
  EXPECT_EQ(slow.LastFailure(), "the transfer did not end within its 1 s");
}

TEST_F(HttpClientTest, MissingServerShowsTheConnectionMessage) {
  ClosedPort closed;
  EXPECT_EQ(get("/list.txt", closed.address()), "");
  // A port with nothing listening gives NoConnection for text and binary requests alike.
  EXPECT_EQ(http.LastProblem(), HttpProblem::NoConnection);
  EXPECT_TRUE(getBinary("/file.bin", closed.address()).empty());
  EXPECT_EQ(http.LastProblem(), HttpProblem::NoConnection);
  EXPECT_TRUE(prompter.prompts().empty()) << "the client shows nothing itself";
}

TEST(HttpProblemMessage, AreTheProgramsOwnWords) {
  EXPECT_EQ(HttpProblemMessage(HttpProblem::NoConnection), kConnectionMessage);
  EXPECT_EQ(HttpProblemMessage(HttpProblem::Unauthorised), kUnauthorisedMessage);
  // None maps to an empty text; NoAnswer and NotHttp are checked only for a phrase.
  EXPECT_EQ(HttpProblemMessage(HttpProblem::None), "");
  EXPECT_NE(HttpProblemMessage(HttpProblem::NoAnswer).find("took the connection but never answered"),
            std::string::npos);
  EXPECT_NE(HttpProblemMessage(HttpProblem::NotHttp).find("not HTTP"), std::string::npos);
}

// Without an open connection, or after CloseHTTP, both kinds of request return empty and show
// nothing.
TEST_F(HttpClientTest, RequestWithoutOpenIsEmptyWithoutMessage) {
  EXPECT_EQ(http.SendRequest("/text/10", "GET", "", true), "");
  EXPECT_TRUE(http.SendRequestBinary("/binary/10", "GET", "", true).empty());
  http.OpenHTTP(s_server->address());
  http.CloseHTTP();
  EXPECT_EQ(http.SendRequest("/text/10", "GET", "", true), "");
  EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(HttpClientTest, RequestHeadersFollowReloadAndCredentials) {
  const std::string reload = get("/headers");
  EXPECT_NE(reload.find("Pragma: no-cache"), std::string::npos) << reload;
  EXPECT_NE(reload.find("User-Agent: HTTP Client"), std::string::npos) << reload;
  EXPECT_EQ(reload.find("Authorization"), std::string::npos) << reload;

  ASSERT_TRUE(http.OpenHTTP(s_server->address(), 80, "", ""));
  const std::string cached = http.SendRequest("/headers", "GET", "http://referer.example/", false);
  EXPECT_EQ(cached.find("Pragma"), std::string::npos) << cached;
  EXPECT_EQ(cached.find("Referer"), std::string::npos) << cached;
  EXPECT_EQ(cached.find("Authorization"), std::string::npos) << cached;
}

TEST_F(HttpClientTest, ProxyComesFromTheEnvironment) {
  // The request goes to the proxy, which answers with the full URL it was asked for. The variable
  // is removed afterwards so that later tests connect directly.
  setenv("http_proxy", ("http://" + s_server->address()).c_str(), 1);
  EXPECT_EQ(get("/list.txt", "updates.example.invalid"), "Proxied http://updates.example.invalid/list.txt");
  unsetenv("http_proxy");
  EXPECT_TRUE(prompter.prompts().empty());
}

// A blank in the file name is fetched as it stands, from the file written into the served folder.
TEST_F(HttpClientTest, FileNameWithBlanksIsFetched) {
  std::ofstream(s_root->path("HC 4.06.bin"), std::ios::binary) << "firmware";
  EXPECT_EQ(getBinary("/files/HC 4.06.bin"), (std::vector<uint8_t>{'f', 'i', 'r', 'm', 'w', 'a', 'r', 'e'}));
}

// /moved redirects to a 10-byte text body, which is returned as if asked for directly.
TEST_F(HttpClientTest, RedirectIsFollowed) { EXPECT_EQ(get("/moved"), textBody(10)); }

// Each trace line is a 14-character prefix, then ": ", the message and a CR before the line feed,
// and the test keeps only the message. The password is masked as ****, and with a user but no
// password only the address is traced. A text response's body is traced, but a binary one is not.
TEST_F(HttpClientTest, RequestsAndTextResponsesAreTraced) {
  ScratchFolder folder;
  trace.OpenDebugLog(folder.folder().string());
  trace.SetDebugEnabled(true);
  const std::string server = s_server->address();
  ASSERT_TRUE(http.OpenHTTP(server, 80, "user", "secret"));
  http.SendRequest("/auth", "GET", "", true);
  ASSERT_TRUE(http.OpenHTTP(server, 80, "user"));
  http.SendRequestBinary("/binary/4", "GET", "", true);
  trace.CloseDebugLog();

  std::ifstream file(folder.path("debugexe.txt"), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    ASSERT_GE(line.size(), 17u);
    EXPECT_EQ(line.substr(14, 2), ": ");
    EXPECT_EQ(line.back(), '\r');
    lines.push_back(line.substr(16, line.size() - 17));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "OpenHTTP: " + server + ", user, ****",
                       "SendRequest: /auth",
                       "SendRequest Response: Welcome",
                       "OpenHTTP: " + server,
                       "SendRequestBinary: /binary/4",
                   }));
}

}  // namespace
