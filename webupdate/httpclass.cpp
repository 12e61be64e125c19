#include "webupdate/httpclass.h"

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <type_traits>

#include "diag/tracefile.h"
#include "platform/host.h"
#include "platform/steadyclock.h"
#include "text/hexpad.h"
#include "text/text.h"

namespace {

// Responses are taken in blocks of this size, and progress is reported per block.
constexpr size_t kChunkSize = 1024;
// While no chunk arrives, a text request still lets the interface breathe this often (libcurl
// reports at least once a second).
constexpr int64_t kQuietEventsMs = 100;

const char kConnectionMessage[] =
    "Unable to connect to the Quorvin download site.\r\n"
    "Check your Internet connection and firewall settings.\r\n"
    "See Help for more details.";
const char kNoAnswerMessage[] =
    "The Quorvin download site took the connection but never answered.\r\n"
    "Try again later.\r\n"
    "See Help for more details.";
const char kNotHttpMessage[] =
    "The Quorvin download site answered with something that is not HTTP.\r\n"
    "Check your proxy and firewall settings, or try again later.\r\n"
    "See Help for more details.";
const char kUnauthorisedMessage[] =
    "Unable to connect to the Quorvin download site.\r\n"
    "User is Unauthorised!\r\n"
    "See Help for more details.";

bool isSafeCharacter(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Appended piece by piece: "%" + a temporary trips GCC 12's -Wrestrict at -O3.
void appendPercentByte(std::string& out, unsigned char byte) {
  out += '%';
  out += HexPad(byte, 2);
}

// A request path as the caller wrote it, with the bytes a URL cannot carry raw (blanks,
// control characters, bytes above ASCII) escaped so that libcurl accepts the URL.
std::string escapePath(const std::string& path) {
  std::string out;
  if (path.empty() || path.front() != '/') out += '/';
  for (unsigned char c : path) {
    if (c <= 0x20 || c >= 0x7F)
      appendPercentByte(out, c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

// What one request has received so far, and when it last saw a byte move.
struct HTTPClass::Transfer {
  HTTPClass* client = nullptr;
  bool text = false;    // text requests let the interface breathe between chunks
  std::string pending;  // received bytes not yet handed on as a chunk
  std::string body;     // bytes handed on so far
  bool tooLarge = false;
  bool tooSlow = false;
  bool stopped = false;  // the user closed the window that waits for it
  int64_t eventsMs = 0;  // when pending events were last processed
  bool pastDeadline = false;
  int64_t startMs = 0;
  int64_t deadlineMs = 0;        // the deadline that fired
  std::string location;          // where the last redirect sent the request
  int64_t periodStartMs = 0;     // the stall period under way began then,
  int64_t periodStartBytes = 0;  // with this many bytes moved so far
};

static_assert(std::is_same_v<curl_off_t, int64_t>, "transfer-info callback signature");

HTTPClass::HTTPClass(Host& host, TraceFile& trace, HttpTimeouts timeouts)
    : m_host(host), m_trace(trace), m_timeouts(timeouts) {
  m_fields.reserve(11);
}

HTTPClass::~HTTPClass() { CloseHTTP(); }

int HTTPClass::fieldIndex(const std::string& Name) const {
  for (size_t i = 0; i < m_fields.size(); ++i)
    if (sameIgnoringCase(m_fields[i].first, Name)) return static_cast<int>(i);
  return -1;
}

void HTTPClass::Fields(const std::string& Name, const std::string& Value) {
  int index = fieldIndex(Name);
  if (index < 0)
    m_fields.emplace_back(Name, Value);
  else
    m_fields[index].second = Value;
}

std::string HTTPClass::Fields(const std::string& Name) const {
  int index = fieldIndex(Name);
  return index < 0 ? std::string() : m_fields[index].second;
}

std::string HTTPClass::query() const {
  std::string result;
  for (const auto& [name, value] : m_fields) {
    if (!result.empty()) result += '&';
    result += URLEncode(name) + "=" + URLEncode(value);
  }
  return result;
}

std::string HTTPClass::URLEncode(std::string_view Data) {
  std::string out;
  out.reserve(Data.size());
  for (unsigned char c : Data) {
    if (isSafeCharacter(c))
      out += static_cast<char>(c);
    else
      appendPercentByte(out, c);
  }
  return out;
}

bool HTTPClass::OpenHTTP(const std::string& Server, int32_t /*Port*/, std::optional<std::string> UserName,
                         std::optional<std::string> Password) {
  // The password is a secret: the trace file may be sent along with a problem report.
  if (UserName && Password)
    m_trace.DebugLog("OpenHTTP: " + Server + ", " + *UserName + ", " + (Password->empty() ? "" : "****"));
  else
    m_trace.DebugLog("OpenHTTP: " + Server);
  CloseHTTP();
  m_curl = curl_easy_init();
  if (!m_curl) return false;
  m_server = Server;
  m_user = UserName.value_or("");
  m_password = Password.value_or("");
  return true;
}

void HTTPClass::CloseHTTP() {
  if (m_curl) curl_easy_cleanup(static_cast<CURL*>(m_curl));
  m_curl = nullptr;
}

std::string HTTPClass::SendRequest(const std::string& File, const std::string& Method,
                                   const std::string& /*Referer*/, bool Reload) {
  m_trace.DebugLog("SendRequest: " + File);
  Transfer transfer;
  transfer.text = true;
  if (perform(File, Method, Reload, transfer) == Outcome::FailedSend)
    m_lastProblem = HttpProblem::NoConnection;
  std::string response = std::move(transfer.body);
  m_trace.DebugLog("SendRequest Response: " + response);
  const std::string shout = upperCase(response);
  if (shout.find("<HTML>") != std::string::npos && shout.find("UNAUTHORISED") != std::string::npos) {
    m_lastProblem = HttpProblem::Unauthorised;
    if (m_lastOutcome == Outcome::Complete) settle(Outcome::Incomplete, "the user is unauthorised");
    return "";
  }
  return response;
}

std::vector<uint8_t> HTTPClass::SendRequestBinary(const std::string& File, const std::string& Method,
                                                  const std::string& /*Referer*/, bool Reload) {
  m_trace.DebugLog("SendRequestBinary: " + File);
  Transfer transfer;
  const Outcome outcome = perform(File, Method, Reload, transfer);
  if (outcome == Outcome::FailedSend) m_lastProblem = HttpProblem::NoConnection;
  if (outcome != Outcome::Complete) return {};
  return std::vector<uint8_t>(transfer.body.begin(), transfer.body.end());
}

void HTTPClass::deliverChunk(Transfer& transfer, size_t length) {
  transfer.body.append(transfer.pending, 0, length);
  transfer.pending.erase(0, length);
  if (Progress) Progress(static_cast<int32_t>(std::min<size_t>(transfer.body.size(), INT32_MAX)));
  if (transfer.text) {
    transfer.eventsMs = steadyMilliseconds();
    m_host.processEventsIfDue();
  }
}

size_t HTTPClass::onWrite(char* data, size_t size, size_t count, void* userData) {
  auto* transfer = static_cast<Transfer*>(userData);
  // Refused the moment it passes the limit: an endless body must not take the memory with it.
  if (transfer->body.size() + transfer->pending.size() + size * count > transfer->client->m_bodyLimit) {
    transfer->tooLarge = true;
    return 0;
  }
  transfer->pending.append(data, size * count);
  while (transfer->pending.size() >= kChunkSize) transfer->client->deliverChunk(*transfer, kChunkSize);
  return size * count;
}

// Keeps where a redirect points, for a message about a redirect that was not followed.
size_t HTTPClass::onHeader(char* data, size_t size, size_t count, void* userData) {
  auto* transfer = static_cast<Transfer*>(userData);
  const std::string_view line(data, size * count);
  constexpr std::string_view kLocation = "location:";
  if (line.size() > kLocation.size() && sameIgnoringCase(line.substr(0, kLocation.size()), kLocation)) {
    std::string_view value = line.substr(kLocation.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
    transfer->location = std::string(trimSpaces(value));
  }
  return size * count;
}

// libcurl calls this at least once a second while a request runs. A stall period in which
// fewer than the minimum bytes moved ends the request instead of letting it wait forever; a
// server that sends a byte now and then does not restart the clock.
int HTTPClass::onTransferInfo(void* userData, int64_t dltotal, int64_t dlnow, int64_t, int64_t ulnow) {
  auto* transfer = static_cast<Transfer*>(userData);
  HTTPClass& client = *transfer->client;
  // A server that accepts and then says nothing sends no chunk: the window still repaints, and
  // its Done or Cancel ends the request.
  const int64_t now = steadyMilliseconds();
  if (transfer->text && now - transfer->eventsMs >= kQuietEventsMs) {
    transfer->eventsMs = now;
    client.m_host.processEvents();
  }
  if (client.m_stopRequested) {
    transfer->stopped = true;
    return 1;
  }
  const HttpTimeouts& timeouts = client.m_timeouts;
  const int64_t size = std::max(dltotal, dlnow);
  const int64_t deadline = timeouts.baseMs + size * 1000 / std::max(timeouts.bytesPerSecond, 1);
  if (now - transfer->startMs > deadline) {
    transfer->pastDeadline = true;
    transfer->deadlineMs = deadline;
    return 1;
  }
  if (now - transfer->periodStartMs < timeouts.stallMs) return 0;
  const int64_t moved = dlnow + ulnow;
  if (moved - transfer->periodStartBytes < timeouts.minimumBytesPerStall) {
    transfer->tooSlow = true;
    return 1;
  }
  transfer->periodStartMs = now;
  transfer->periodStartBytes = moved;
  return 0;
}

HTTPClass::Outcome HTTPClass::perform(const std::string& File, std::string Method, bool Reload,
                                      Transfer& transfer) {
  CURL* curl = static_cast<CURL*>(m_curl);
  if (!curl) return settle(Outcome::NoRequest, "no request was made");
  curl_easy_reset(curl);
  Method = upperCase(Method);

  std::string path = File;
  std::string body;
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  const std::string fields = query();
  if (Method == "POST") {
    // Without fields the body is empty and no Content-Type goes out.
    headers = curl_slist_append(
        headers, fields.empty() ? "Content-Type:" : "Content-Type: application/x-www-form-urlencoded");
    body = fields;
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  } else {
    if (!fields.empty()) path += "?" + fields;
    if (Method.empty() || Method == "GET")
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    else if (Method == "HEAD")
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    else
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, Method.c_str());
  }
  if (Reload) {
    headers = curl_slist_append(headers, "Pragma: no-cache");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
  }

  const std::string url = "http://" + m_server + escapePath(path);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "HTTP Client");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (!m_user.empty()) {
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_timeouts.connectMs));
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(kChunkSize));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onWrite);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onTransferInfo);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);

  transfer.client = this;
  transfer.periodStartMs = transfer.eventsMs = transfer.startMs = steadyMilliseconds();
  m_lastProblem = HttpProblem::None;
  m_stopRequested = false;
  m_lastTooLarge = false;
  const CURLcode result = curl_easy_perform(curl);
  curl_slist_free_all(headers);

  curl_off_t announced = -1;
  curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  m_lastBodySize =
      announced >= 0 ? announced : static_cast<int64_t>(transfer.body.size() + transfer.pending.size());
  if (transfer.stopped) return settle(Outcome::Incomplete, "the request was stopped");
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // An error page longer than the file it stands for is no file that was too large.
  m_lastTooLarge = transfer.tooLarge && status >= 200 && status < 300;
  if (std::optional<Outcome> refused = refusedRedirect(result, status, transfer.location)) return *refused;
  // No status line means the server was never heard from: the send failed.
  if (status == 0) return noStatus(result, transfer);
  // What arrived before a break-off still counts for a text request and for the last report.
  if (!transfer.pending.empty()) deliverChunk(transfer, transfer.pending.size());
  if (Progress) Progress(static_cast<int32_t>(std::min<size_t>(transfer.body.size(), INT32_MAX)));
  if (transfer.text) m_host.processEvents();
  if (transfer.tooLarge) return settle(Outcome::Incomplete, "the answer was larger than expected");
  if (transfer.tooSlow) return settle(Outcome::Incomplete, "the transfer was too slow");
  if (transfer.pastDeadline) return settle(Outcome::Incomplete, deadlineText(transfer.deadlineMs));
  if (status < 200 || status >= 300)
    return settle(Outcome::Incomplete, "the server answered " + std::to_string(status));
  if (result != CURLE_OK) return settle(Outcome::Incomplete, "the transfer broke off");
  return settle(Outcome::Complete, "");
}

// A redirect that was not followed to its end: to another scheme, in a loop, or to a place that
// could not be reached. Nothing when the request was not redirected that way.
std::optional<HTTPClass::Outcome> HTTPClass::refusedRedirect(int code, long status,
                                                             const std::string& location) {
  CURL* curl = static_cast<CURL*>(m_curl);
  const auto result = static_cast<CURLcode>(code);
  if (result == CURLE_TOO_MANY_REDIRECTS)
    return settle(Outcome::Incomplete, "the server sent it on in a loop");
  long redirects = 0;
  curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects);
  const bool redirected = (status >= 300 && status < 400) || (redirects > 0 && status == 0);
  if (!redirected || result == CURLE_OK) return {};
  const std::string where = location.empty() ? std::string("another place") : location;
  if (result == CURLE_UNSUPPORTED_PROTOCOL)
    return settle(Outcome::Incomplete, "the server sent it on to " + where + ", which is refused");
  return settle(Outcome::Incomplete, "the server sent it on to " + where + ", which could not be reached");
}

// No status line at all: nobody took the connection, the server took it and never answered, or
// it answered something that is no HTTP.
HTTPClass::Outcome HTTPClass::noStatus(int code, const Transfer& transfer) {
  CURL* curl = static_cast<CURL*>(m_curl);
  const auto result = static_cast<CURLcode>(code);
  if (result == CURLE_WEIRD_SERVER_REPLY || result == CURLE_UNSUPPORTED_PROTOCOL) {
    m_lastProblem = HttpProblem::NotHttp;
    return settle(Outcome::Incomplete, "the server's answer was no HTTP");
  }
  curl_off_t connectedAfter = 0;
  curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectedAfter);
  if (connectedAfter > 0) {
    m_lastProblem = HttpProblem::NoAnswer;
    return settle(Outcome::Incomplete, transfer.pastDeadline
                                           ? deadlineText(transfer.deadlineMs)
                                           : "the server took the connection and never answered");
  }
  return settle(Outcome::FailedSend, "the server could not be reached");
}

std::string HTTPClass::deadlineText(int64_t deadlineMs) {
  return "the transfer did not end within its " + std::to_string((deadlineMs + 999) / 1000) + " s";
}

HTTPClass::Outcome HTTPClass::settle(Outcome outcome, std::string failure) {
  m_lastOutcome = outcome;
  m_lastFailure = std::move(failure);
  return outcome;
}

std::string HttpProblemMessage(HttpProblem problem) {
  switch (problem) {
    case HttpProblem::NoConnection:
      return kConnectionMessage;
    case HttpProblem::Unauthorised:
      return kUnauthorisedMessage;
    case HttpProblem::NoAnswer:
      return kNoAnswerMessage;
    case HttpProblem::NotHttp:
      return kNotHttpMessage;
    case HttpProblem::None:
      break;
  }
  return {};
}
