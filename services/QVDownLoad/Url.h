// Addresses of download sources, read without any library so both builds
// apply the same redirect rule to the same parts: scheme, host and port in
// lower case and with the scheme's default port filled in.
#pragma once

#include <optional>
#include <string>

namespace qvdownload {

struct Url {
  std::string scheme;          // lower case
  std::string userInfo;        // "user:password" as written; never shown
  std::string host;            // lower case; an IPv6 address keeps its brackets
  int port = 0;                // as written, else the scheme's default (0: none)
  bool portGiven = false;
  std::string path = "/";      // from the first '/', with the query; no fragment

  // An absolute URL ("scheme://..." or "file:..."); backslashes count as
  // slashes, as browsers read them in http, https and file addresses (a
  // folder joined with a file name on Windows gives "http://host/pub\a.zip").
  // nullopt when the text is not one.
  static std::optional<Url> Parse(const std::string& text);
  // The reference (a redirect's Location) read against this address: an
  // absolute URL, "//host/...", "/path", a relative path or "?query".
  std::optional<Url> Resolve(const std::string& reference) const;
  // The address without its user name and password, as texts may show it.
  std::string Shown() const;
  std::string HostAndPort() const { return host + ":" + std::to_string(port); }
};

// The scheme's port when none is given: http 80, https 443, others 0.
int DefaultPort(const std::string& scheme);

}  // namespace qvdownload
