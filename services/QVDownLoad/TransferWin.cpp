// The transfer on Windows: WinHTTP for http and https (the system's
// certificate checks, never switched off), a plain read for files and
// folders (a drive or a share) into a new local file. WinHTTP follows no
// redirect itself (WINHTTP_OPTION_REDIRECT_POLICY_NEVER): each one is read
// here and checked against the policy first, as on Linux.
#include "QVDownLoad.h"
#include "platform/values/WinText.h"

#include <winhttp.h>
#include <winsock2.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace qvdownload {

using helmsor::win::Wide;
using helmsor::win::Narrow;
using helmsor::win::ErrorTextAndCode;

namespace {

using Clock = std::chrono::steady_clock;

struct Handle {
  HINTERNET h = nullptr;
  explicit Handle(HINTERNET handle) : h(handle) {}
  ~Handle() {
    if (h) WinHttpCloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

// The new local file, removed again unless the transfer is kept.
class Target {
 public:
  Target(const std::string& path, long long maxBytes) : path_(path), maxBytes_(maxBytes) {
    // Created here and by nobody else: a file or link planted under this
    // name makes the download fail instead of being written through.
    file_ = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE)
      throw DownloadError("cannot create \"" + path + "\": " + ErrorTextAndCode(GetLastError()));
  }
  ~Target() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    if (!kept_) DeleteFileW(Wide(path_).c_str());
  }
  // "" when written, else why not.
  std::string Write(const char* data, DWORD n) {
    if (bytes_ + n > maxBytes_) return "the file is larger than " + std::to_string(maxBytes_) + " bytes";
    DWORD done = 0;
    if (!WriteFile(file_, data, n, &done, nullptr) || done != n)
      return "cannot write \"" + path_ + "\": " + ErrorTextAndCode(GetLastError());
    bytes_ += n;
    return {};
  }
  std::string Keep() {
    bool closed = CloseHandle(file_) != 0;
    file_ = INVALID_HANDLE_VALUE;
    if (!closed) return "cannot write \"" + path_ + "\": " + ErrorTextAndCode(GetLastError());
    kept_ = true;
    return {};
  }
  long long Bytes() const { return bytes_; }
  long long MaxBytes() const { return maxBytes_; }

 private:
  std::string path_;
  long long maxBytes_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  long long bytes_ = 0;
  bool kept_ = false;
};

// The time limits of one transfer: the deadline of the whole, and the
// minimum rate over every stretch of the time-out.
class Limits {
 public:
  explicit Limits(long timeoutSeconds)
      : timeout_(timeoutSeconds),
        deadline_(Clock::now() + std::chrono::seconds(timeoutSeconds * kDeadlineTimeouts)),
        stretchStart_(Clock::now()) {}
  std::string DeadlineText() const {
    return "timed out: not done within " + std::to_string(timeout_ * kDeadlineTimeouts) + " s (" +
           std::to_string(kDeadlineTimeouts) + " times the time-out of " + std::to_string(timeout_) + " s)";
  }
  std::string SlowText(const std::string& what) const {
    return "timed out after " + std::to_string(timeout_) + " s (" + what + ")";
  }
  // How long the next blocking call may wait, in milliseconds: the time-out,
  // or what is left to the deadline when that is less (at least 1).
  int WaitMs() {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    clipped_ = left < timeout_ * 1000LL;
    long long wait = std::min<long long>(left, timeout_ * 1000LL);
    return static_cast<int>(std::max<long long>(wait, 1));
  }
  bool PastDeadline() const { return Clock::now() >= deadline_; }
  // The text of a wait that ran out: the deadline's when it was the limit.
  std::string TimedOutText(const char* step) const {
    return PastDeadline() || clipped_ ? DeadlineText() : SlowText(std::string("no answer while ") + step);
  }
  // "" while the transfer keeps up; counts bytes received.
  std::string Received(long long n) {
    stretchBytes_ += n;
    if (PastDeadline()) return DeadlineText();
    auto now = Clock::now();
    if (now - stretchStart_ >= std::chrono::seconds(timeout_)) {
      if (stretchBytes_ < kMinBytesPerSecond * timeout_)
        return SlowText("less than " + std::to_string(kMinBytesPerSecond) + " bytes a second over the last " +
                        std::to_string(timeout_) + " s");
      stretchStart_ = now;
      stretchBytes_ = 0;
    }
    return {};
  }

 private:
  long timeout_;
  Clock::time_point deadline_;
  Clock::time_point stretchStart_;
  long long stretchBytes_ = 0;
  bool clipped_ = false;  // the last wait was cut to the deadline
};

// A drive's path (C:\pub\a.zip), a share's (\\server\pub\a.zip) or one
// from the root of the current drive (\pub\a.zip; under Wine a Linux path).
bool IsAbsolutePath(const std::string& s) {
  return (s.size() >= 3 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':' &&
          (s[2] == '\\' || s[2] == '/')) ||
         (!s.empty() && (s[0] == '\\' || s[0] == '/'));
}

std::string PercentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A file URL as a path: file:///C:/pub/a.zip is C:\pub\a.zip,
// file://server/share/a.zip is \\server\share\a.zip.
std::string FilePath(const Url& url) {
  std::string path = PercentDecoded(url.path.substr(0, url.path.find('?')));
  for (char& c : path)
    if (c == '/') c = '\\';
  if (!url.host.empty() && url.host != "localhost") return "\\\\" + url.host + path;
  if (path.size() >= 3 && path[0] == '\\' && path[2] == ':') return path.substr(1);
  return path;
}

void CopyFrom(const std::string& source, Target& out, Limits& limits) {
  HANDLE in = CreateFileW(Wide(source).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (in == INVALID_HANDLE_VALUE) throw DownloadError("cannot read \"" + source + "\": " + ErrorTextAndCode(GetLastError()));
  std::unique_ptr<void, BOOL (*)(HANDLE)> closer(in, &CloseHandle);
  std::vector<char> buf(1 << 16);
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(in, buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr))
      throw DownloadError("cannot read \"" + source + "\": " + ErrorTextAndCode(GetLastError()));
    if (n == 0) return;
    std::string why = out.Write(buf.data(), n);
    if (why.empty() && limits.PastDeadline()) why = limits.DeadlineText();
    if (!why.empty()) throw DownloadError("cannot download \"" + source + "\": " + why);
  }
}

std::string WinHttpText(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
      return "the server's certificate is not trusted (error " + std::to_string(code) + ")";
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      // What Wine's WinHTTP reports for a refused certificate too.
      return "no secure connection: the server's certificate was refused or no TLS version was agreed (error " +
             std::to_string(code) + ")";
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "cannot connect to the server (error " + std::to_string(code) + ")";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return "the server's name is unknown (error " + std::to_string(code) + ")";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return "the connection was lost (error " + std::to_string(code) + ")";
    default:
      return ErrorTextAndCode(code, GetModuleHandleW(L"winhttp.dll"));
  }
}

// One request. Fills *code and, for a redirect, *location; writes the body
// of any other answer of 2xx into out.
// Failures name shown, the source.
void Request(HINTERNET session, const Url& url, const std::string& shown, Target& out, Limits& limits, DWORD* code,
             std::string* location) {
  auto fail = [&](const std::string& why) -> void { throw DownloadError("cannot download " + shown + ": " + why); };
  auto failed = [&](const char* step) {
    DWORD err = GetLastError();
    if (err == ERROR_WINHTTP_TIMEOUT || err == WSAETIMEDOUT)  // Wine gives the socket's code
      fail(limits.TimedOutText(step));
    fail(WinHttpText(err));
  };
  std::wstring host = Wide(url.host.size() > 1 && url.host[0] == '[' ? url.host.substr(1, url.host.size() - 2) : url.host);
  Handle connect(WinHttpConnect(session, host.c_str(), static_cast<INTERNET_PORT>(url.port), 0));
  if (!connect.h) failed("connecting");
  Handle request(WinHttpOpenRequest(connect.h, L"GET", Wide(url.path).c_str(), nullptr, WINHTTP_NO_REFERER,
                                    WINHTTP_DEFAULT_ACCEPT_TYPES, url.scheme == "https" ? WINHTTP_FLAG_SECURE : 0));
  if (!request.h) failed("connecting");
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
  if (!url.userInfo.empty()) {
    size_t colon = url.userInfo.find(':');
    std::wstring user = Wide(PercentDecoded(url.userInfo.substr(0, colon)));
    std::wstring password = Wide(colon == std::string::npos ? "" : PercentDecoded(url.userInfo.substr(colon + 1)));
    WinHttpSetCredentials(request.h, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC, user.c_str(),
                          password.c_str(), nullptr);
  }
  auto limitWait = [&] {
    int wait = limits.WaitMs();
    WinHttpSetTimeouts(request.h, wait, wait, wait, wait);
    // The wait for the answer's headers is a limit of its own (Wine waits
    // for ever without it).
    DWORD headers = static_cast<DWORD>(wait);
    WinHttpSetOption(request.h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headers, sizeof headers);
  };
  limitWait();
  if (!WinHttpSendRequest(request.h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
    failed("sending the request");
  limitWait();
  if (!WinHttpReceiveResponse(request.h, nullptr)) failed("waiting for the answer");
  DWORD size = sizeof *code;
  if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                           code, &size, WINHTTP_NO_HEADER_INDEX))
    failed("reading the answer");
  if (*code >= 300 && *code < 400) {
    wchar_t buf[4096];
    DWORD n = sizeof buf;
    if (WinHttpQueryHeaders(request.h, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, buf, &n,
                            WINHTTP_NO_HEADER_INDEX))
      *location = Narrow(std::wstring(buf, n / sizeof(wchar_t)));
    return;
  }
  if (*code >= 400) fail("The requested URL returned error: " + std::to_string(*code));
  // A length that says too much is refused before a byte is read.
  wchar_t length[32];
  DWORD n = sizeof length;
  if (WinHttpQueryHeaders(request.h, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, length, &n,
                          WINHTTP_NO_HEADER_INDEX) &&
      _wtoi64(length) > out.MaxBytes())
    fail("the file is larger than " + std::to_string(out.MaxBytes()) + " bytes");
  std::vector<char> buf(1 << 16);
  for (;;) {
    limitWait();
    // What has arrived, so that a read never waits to fill its buffer.
    DWORD ready = 0, got = 0;
    if (!WinHttpQueryDataAvailable(request.h, &ready)) failed("receiving the file");
    if (ready == 0) return;
    if (!WinHttpReadData(request.h, buf.data(), std::min<DWORD>(ready, static_cast<DWORD>(buf.size())), &got))
      failed("receiving the file");
    if (got == 0) return;
    std::string why = out.Write(buf.data(), got);
    if (why.empty()) why = limits.Received(got);
    if (!why.empty()) fail(why);
  }
}

}  // namespace

long long Fetch(const std::string& source, const std::string& target, const std::string& agent, long timeoutSeconds,
                long long maxBytes, long* httpCode, const RedirectPolicy& policy) {
  *httpCode = 0;
  std::optional<Url> url;
  std::string path;
  if (IsAbsolutePath(source)) {
    path = source;
  } else {
    url = Url::Parse(source);
    if (!url) throw DownloadError("\"" + source + "\" is neither a URL nor an absolute path");
    if (url->scheme == "file") path = FilePath(*url);
    else if (url->scheme != "http" && url->scheme != "https")
      throw DownloadError("cannot download " + url->Shown() + ": Protocol \"" + url->scheme + "\" not supported");
  }
  Limits limits(timeoutSeconds);
  Target out(target, maxBytes);
  if (!path.empty()) {
    CopyFrom(path, out, limits);
  } else {
    std::wstring userAgent = Wide(agent + " QVDownLoad");
    Handle session(WinHttpOpen(userAgent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session.h) throw DownloadError("cannot start a transfer for " + url->Shown() + ": " + ErrorTextAndCode(GetLastError()));
    const std::string shown = url->Shown();
    for (int redirects = 0;; ++redirects) {
      if (limits.PastDeadline()) throw DownloadError("cannot download " + shown + ": " + limits.DeadlineText());
      DWORD code = 0;
      std::string location;
      Request(session.h, *url, shown, out, limits, &code, &location);
      *httpCode = static_cast<long>(code);
      if (code < 300 || code >= 400) break;
      if (location.empty())
        throw DownloadError("cannot download " + shown + ": answer " + std::to_string(code) + " leads nowhere");
      std::optional<Url> next = url->Resolve(location);
      if (!next) throw DownloadError("cannot download " + shown + ": redirect to an unreadable address refused");
      std::string why = policy.Refusal(*url, *next);
      if (why.empty() && redirects == kMaxRedirects) why = "more than " + std::to_string(kMaxRedirects) + " redirects";
      if (!why.empty())
        throw DownloadError("cannot download " + shown + ": redirect to " + next->Shown() + " refused: " + why);
      // Credentials go to the server they were written for only.
      if (next->host != url->host || next->port != url->port) next->userInfo.clear();
      url = next;
    }
  }
  std::string why = out.Keep();
  if (!why.empty()) throw DownloadError("cannot download " + source + ": " + why);
  return out.Bytes();
}

}  // namespace qvdownload
