// The transfer: libcurl requests from an http, https or file source into a
// new local file. TLS peers and host names are always verified. Redirects
// are followed here, one request each, so that each target is checked
// against the policy first (a web server can never point the transfer at a
// local file, at plain http after https, or at another server).
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

#include "QVDownLoad.h"

namespace qvdownload {

namespace {

struct Target {
  CURL* curl = nullptr;
  std::chrono::steady_clock::time_point deadline;
  bool pastDeadline = false;
  int fd = -1;
  long long bytes = 0;
  long long maxBytes = 0;
  bool failed = false;
  bool tooLarge = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Target*>(user);
  size_t total = size * count;
  // The body of a redirect is not the file.
  long code = 0;
  curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &code);
  if (code >= 300 && code < 400) return total;
  // libcurl stops at the limit only when the server says the length first;
  // a body without one is counted here.
  if (t->bytes + static_cast<long long>(total) > t->maxBytes) {
    t->tooLarge = true;
    return 0;
  }
  for (size_t done = 0; done < total;) {
    ssize_t n = write(t->fd, data + done, total - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      t->failed = true;
      return 0;  // makes libcurl stop with a write error
    }
    done += static_cast<size_t>(n);
  }
  t->bytes += static_cast<long long>(total);
  return total;
}

// Called by libcurl about once a second, with data or without: the whole
// transfer's deadline is kept here, so that its end is told from a stretch
// below the minimum rate.
int CheckDeadline(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Target*>(user);
  t->pastDeadline = std::chrono::steady_clock::now() >= t->deadline;
  return t->pastDeadline ? 1 : 0;
}

using CurlUrl = std::unique_ptr<CURLU, void (*)(CURLU*)>;

// The source as a URL: absolute paths become file URLs (escaped). Raises for
// anything that is neither.
CurlUrl SourceUrl(const std::string& source) {
  CurlUrl url(curl_url(), &curl_url_cleanup);
  if (!url) throw DownloadError("out of memory");
  CURLUcode rc;
  if (!source.empty() && source[0] == '/') {
    rc = curl_url_set(url.get(), CURLUPART_SCHEME, "file", 0);
    if (rc == CURLUE_OK) rc = curl_url_set(url.get(), CURLUPART_PATH, source.c_str(), CURLU_URLENCODE);
  } else {
    // Backslashes read as slashes, as on Windows (Url.h).
    std::optional<Url> parsed = Url::Parse(source);
    std::string text = source;
    if (parsed && (parsed->scheme == "http" || parsed->scheme == "https" || parsed->scheme == "file"))
      for (char& c : text)
        if (c == '\\') c = '/';
    rc = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0);
  }
  if (rc != CURLUE_OK) throw DownloadError("\"" + source + "\" is neither a URL nor an absolute path");
  return url;
}

// The URL's text as libcurl reads it.
std::string Text(CURLU* url) {
  char* text = nullptr;
  if (curl_url_get(url, CURLUPART_URL, &text, 0) != CURLUE_OK || text == nullptr) return {};
  std::string out = text;
  curl_free(text);
  return out;
}

// The URL as it may be shown: without a user name or password.
std::string ShownUrl(CURLU* url) {
  CurlUrl copy(curl_url_dup(url), &curl_url_cleanup);
  char* text = nullptr;
  if (!copy) return "the source";
  curl_url_set(copy.get(), CURLUPART_USER, nullptr, 0);
  curl_url_set(copy.get(), CURLUPART_PASSWORD, nullptr, 0);
  if (curl_url_get(copy.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return "the source";
  std::string shown = text;
  curl_free(text);
  return shown;
}

}  // namespace

long long Fetch(const std::string& source, const std::string& target, const std::string& agent, long timeoutSeconds,
                long long maxBytes, long* httpCode, const RedirectPolicy& policy) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds * kDeadlineTimeouts);
  CurlUrl url = SourceUrl(source);
  const std::string shown = ShownUrl(url.get());
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) throw DownloadError("cannot start a transfer for " + shown);

  // Created here and by nobody else: a file or link planted under this name
  // makes the download fail instead of being written through.
  Target out;
  out.curl = curl.get();
  out.deadline = deadline;
  out.maxBytes = maxBytes;
  out.fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out.fd < 0) throw DownloadError("cannot create \"" + target + "\": " + std::strerror(errno));
  auto fail = [&](const std::string& why) {
    close(out.fd);
    unlink(target.c_str());
    throw DownloadError("cannot download " + shown + ": " + why);
  };

  char reason[CURL_ERROR_SIZE] = "";
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, kMinBytesPerSecond);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, timeoutSeconds);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  curl_easy_setopt(c, CURLOPT_USERAGENT, (agent + " QVDownLoad").c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, reason);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CheckDeadline);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &out);
  const std::string deadlineText = "timed out: not done within " + std::to_string(timeoutSeconds * kDeadlineTimeouts) +
                                   " s (" + std::to_string(kDeadlineTimeouts) + " times the time-out of " +
                                   std::to_string(timeoutSeconds) + " s)";

  CURLcode rc = CURLE_OK;
  for (int redirects = 0;; ++redirects) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) fail(deadlineText);
    reason[0] = '\0';
    curl_easy_setopt(c, CURLOPT_CURLU, url.get());
    // A second past the deadline: only if libcurl cannot call back (a name look-up).
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(left) + 1000L);
    rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, httpCode);
    char* location = nullptr;
    if (rc != CURLE_OK || *httpCode < 300 || *httpCode >= 400 ||
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || location == nullptr)
      break;
    CurlUrl next(curl_url(), &curl_url_cleanup);
    std::optional<Url> from = Url::Parse(Text(url.get())), to = Url::Parse(location);
    if (!next || !from || !to || curl_url_set(next.get(), CURLUPART_URL, location, 0) != CURLUE_OK)
      fail("redirect to an unreadable address refused");
    std::string why = policy.Refusal(*from, *to);
    if (why.empty() && redirects == kMaxRedirects) why = "more than " + std::to_string(kMaxRedirects) + " redirects";
    if (!why.empty()) fail("redirect to " + to->Shown() + " refused: " + why);
    url = std::move(next);
  }
  if (rc == CURLE_OK && *httpCode >= 300 && *httpCode < 400) fail("answer " + std::to_string(*httpCode) + " leads nowhere");

  bool closed = close(out.fd) == 0;
  if (rc != CURLE_OK || out.failed || !closed) {
    unlink(target.c_str());
    std::string why = out.pastDeadline ? deadlineText
                      : out.tooLarge || rc == CURLE_FILESIZE_EXCEEDED
                          ? "the file is larger than " + std::to_string(maxBytes) + " bytes"
                      : out.failed || !closed ? "cannot write \"" + target + "\""
                      : reason[0]          ? std::string(reason)
                                           : std::string(curl_easy_strerror(rc));
    if (rc == CURLE_OPERATION_TIMEDOUT) why = "timed out after " + std::to_string(timeoutSeconds) + " s (" + why + ")";
    throw DownloadError("cannot download " + shown + ": " + why);
  }
  return out.bytes;
}

}  // namespace qvdownload
