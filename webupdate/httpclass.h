#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Host;
class TraceFile;

// How long a request may wait before it counts as a failed send: for the connection to be made,
// and, once connected, for every stall period to carry at least minimumBytesPerStall bytes (a
// server that drips a byte now and then is as stalled as a silent one). Tests inject short values.
// Whatever the rate, a whole transfer must also end within baseMs plus its size (as announced,
// or as received so far) at bytesPerSecond: a server that drips keeps nobody waiting for days.
struct HttpTimeouts {
  int connectMs = 30000;
  int stallMs = 60000;
  int minimumBytesPerStall = 100;
  int baseMs = 60000;
  int bytesPerSecond = 10 * 1024;
};

// The program's only network component: a small synchronous HTTP/1.1 client for one server at a
// time. It reads whole responses as text or bytes and reports progress while they arrive. It
// shows nothing itself: when the update site cannot be reached or refuses the user it says so
// through LastProblem(), and the web updates session tells the user (HttpProblemMessage).
// Proxies come from the usual environment variables (http_proxy, no_proxy ...).
// A problem with a request that the user is told about in the program's own words.
// NoAnswer: the server took the connection and never answered; NotHttp: it answered something
// that is no HTTP.
enum class HttpProblem { None, NoConnection, Unauthorised, NoAnswer, NotHttp };

class HTTPClass {
 public:
  // `host` processes pending events between text chunks, `trace` receives the request and
  // response lines. Both must outlive the client.
  HTTPClass(Host& host, TraceFile& trace, HttpTimeouts timeouts = {});
  ~HTTPClass();
  HTTPClass(const HTTPClass&) = delete;
  HTTPClass& operator=(const HTTPClass&) = delete;

  // Raised with the amount received so far (characters for text, bytes for binary): after each
  // chunk of at most 1024 and once more at the end.
  std::function<void(int32_t)> Progress;

  // Stores `Value` under `Name` (letter case of names ignored; a later write overwrites).
  // Fields live as long as the client and go URL-encoded with every request.
  void Fields(const std::string& Name, const std::string& Value);
  // The value stored under `Name`, or "" when there is none.
  std::string Fields(const std::string& Name) const;
  // name=value pairs of every field, each part URL-encoded, joined by "&"; "" without fields.
  std::string query() const;

  // Prepares requests to `Server` ("host" or "host:port"; port 80 otherwise). `Port` is accepted
  // for the callers' sake and has no effect. With a user name, requests carry basic
  // authentication. Does not contact the server; false only when no client handle was obtained.
  bool OpenHTTP(const std::string& Server, int32_t Port = 80, std::optional<std::string> UserName = {},
                std::optional<std::string> Password = {});
  void CloseHTTP();

  // Requests the path `File` and returns the response body as text (one character per byte),
  // whatever its HTTP status (LastResponseComplete says whether it is whole). "" after a failed send, or for
  // an HTML page that says the user is unauthorised (LastProblem says which). Pending events are processed
  // after every chunk. `Referer` is accepted and never sent.
  std::string SendRequest(const std::string& File, const std::string& Method = "",
                          const std::string& Referer = "", bool Reload = false);
  // As SendRequest, but the body as bytes, without processing events between chunks. Empty
  // unless a complete body arrived with a 2xx status, so an error page is never taken for a file.
  std::vector<uint8_t> SendRequestBinary(const std::string& File, const std::string& Method = "",
                                         const std::string& Referer = "", bool Reload = false);

  // Keeps 0-9, a-z, A-Z; every other byte becomes "%" and two upper-case hexadecimal digits.
  static std::string URLEncode(std::string_view Data);

  // The most bytes a response body may have; a larger one is refused as soon as it passes the
  // limit and counts as incomplete. Applies to the following requests.
  static constexpr size_t kDefaultBodyLimit = 4 * 1024 * 1024;
  void setBodyLimit(size_t bytes) { m_bodyLimit = bytes; }

  // The last request's body was whole: a 2xx status, a transfer that ended cleanly with every
  // announced byte, within the body limit and the minimum rate.
  bool LastResponseComplete() const { return m_lastOutcome == Outcome::Complete; }
  // Why the last request was not complete, in words for a message ("" when it was).
  const std::string& LastFailure() const { return m_lastFailure; }
  // What the user must be told about the last request, beyond its being incomplete.
  HttpProblem LastProblem() const { return m_lastProblem; }
  // The size of the last response's body: as its header announced it, or what arrived.
  int64_t LastBodySize() const { return m_lastBodySize; }
  // The last response was refused for passing the body limit.
  bool LastTooLarge() const { return m_lastTooLarge; }

  // Ends the request under way as soon as libcurl next reports (within a second), as an
  // incomplete one that the user stopped; no problem to tell. For a window's Done or Cancel,
  // run from the events the request processes.
  void stop() { m_stopRequested = true; }

 private:
  struct Transfer;
  // No request without an open client; a failed send got no answer at all; an incomplete
  // answer broke off or had no 2xx status.
  enum class Outcome { Complete, NoRequest, FailedSend, Incomplete };

  Outcome perform(const std::string& File, std::string Method, bool Reload, Transfer& transfer);
  // Records how the request ended, with the words for LastFailure.
  Outcome settle(Outcome outcome, std::string failure);
  std::optional<Outcome> refusedRedirect(int code, long status, const std::string& location);
  Outcome noStatus(int code, const Transfer& transfer);
  static std::string deadlineText(int64_t deadlineMs);
  void deliverChunk(Transfer& transfer, size_t length);
  int fieldIndex(const std::string& Name) const;
  static size_t onWrite(char* data, size_t size, size_t count, void* userData);
  static size_t onHeader(char* data, size_t size, size_t count, void* userData);
  static int onTransferInfo(void* userData, int64_t, int64_t dlnow, int64_t, int64_t ulnow);

  Host& m_host;
  TraceFile& m_trace;
  HttpTimeouts m_timeouts;
  void* m_curl = nullptr;  // CURL*, kept opaque so users of this header need no curl headers
  std::string m_server;
  std::string m_user;
  std::string m_password;
  std::vector<std::pair<std::string, std::string>> m_fields;
  size_t m_bodyLimit = kDefaultBodyLimit;
  Outcome m_lastOutcome = Outcome::NoRequest;
  std::string m_lastFailure;
  HttpProblem m_lastProblem = HttpProblem::None;
  int64_t m_lastBodySize = 0;
  bool m_lastTooLarge = false;
  bool m_stopRequested = false;
};

// The program's message for `problem` ("" for none): the update site could not be reached, or
// it refused the user.
std::string HttpProblemMessage(HttpProblem problem);
