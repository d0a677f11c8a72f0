/*
 * Splits an address into scheme, user information, host, port and path, and reads a reference
 * against an address already split. Parse cuts the fragment, checks the scheme and hands what
 * follows "//" to ReadAuthority; Resolve either goes back to Parse or changes a copy of its own
 * address. ReadAuthority needs url->scheme set beforehand, since the default port and the
 * empty-host rule depend on it.
 */
#include "Url.h"

#include <cctype>
#include <vector>

#include "platform/values/Text.h"

namespace qvdownload {

using helmsor::LowerCase;

namespace {

bool ValidScheme(const std::string& s) {
  // The cast matters: isalpha and isalnum are undefined for a negative char.
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

// "." and ".." segments removed, as a server would read the path.
std::string WithoutDotSegments(const std::string& path) {
  // The query is set aside first, so dots and slashes inside it stay as written.
  size_t q = path.find('?');
  std::string p = path.substr(0, q), query = q == std::string::npos ? "" : path.substr(q);
  std::vector<std::string> out;
  size_t start = 1;
  bool trailing = false;
  // "<=" lets a closing slash yield one last empty segment: "/a/" gives "a" and "", joined again
  // as "/a/".
  while (start <= p.size()) {
    size_t slash = p.find('/', start);
    std::string seg = p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    trailing = seg == "." || seg == "..";
    if (seg == "..") {
      // A ".." at the root has nothing to remove and is dropped: "/../a" becomes "/a".
      if (!out.empty()) out.pop_back();
    } else if (seg != ".") {
      out.push_back(seg);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string r;
  for (const std::string& s : out) r += "/" + s;
  // A final dot segment names a folder, so "/a/b/.." becomes "/a/", not "/a".
  if (trailing || r.empty()) r += "/";
  return r + query;
}

// Authority and path of "//authority/path" into url; false when unreadable.
bool ReadAuthority(const std::string& rest, Url* url) {
  size_t end = rest.find_first_of("/?");
  std::string authority = rest.substr(0, end);
  url->path = end == std::string::npos ? "/" : rest.substr(end);
  if (!url->path.empty() && url->path[0] == '?') url->path = "/" + url->path;
  // The last '@' divides, so "a@b@host" gives the host "host".
  size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    url->userInfo = authority.substr(0, at);
    authority = authority.substr(at + 1);
  }
  std::string port;
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string::npos) return false;
    url->host = authority.substr(0, close + 1);
    // "[::1]:8080" has its bracket at 4, so the port starts at 6; other text after the bracket is
    // refused.
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return false;
      port = authority.substr(close + 2);
    }
  } else {
    size_t colon = authority.find(':');
    url->host = authority.substr(0, colon);
    if (colon != std::string::npos) port = authority.substr(colon + 1);
  }
  url->host = LowerCase(url->host);
  url->port = DefaultPort(url->scheme);
  if (!port.empty()) {
    // Five digits at most keep stoi within int; "host:" with no digits keeps the default port.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    url->port = std::stoi(port);
    if (url->port == 0 || url->port > 65535) return false;
    url->portGiven = true;
  }
  return url->scheme == "file" || !url->host.empty();
}

}  // namespace

int DefaultPort(const std::string& scheme) { return scheme == "http" ? 80 : scheme == "https" ? 443 : 0; }

std::optional<Url> Url::Parse(const std::string& input) {
  std::string text = input.substr(0, input.find('#'));
  size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  Url url;
  url.scheme = LowerCase(text.substr(0, colon));
  if (!ValidScheme(url.scheme) || url.scheme.size() == 1) return std::nullopt;  // "C:\..." is a path
  std::string rest = text.substr(colon + 1);
  if (url.scheme == "http" || url.scheme == "https" || url.scheme == "file")
    for (char& c : rest)
      if (c == '\\') c = '/';
  if (rest.compare(0, 2, "//") != 0) {
    if (url.scheme != "file" || rest.empty() || rest[0] != '/') return std::nullopt;
    url.path = rest;  // "file:/path"
    return url;
  }
  if (!ReadAuthority(rest.substr(2), &url)) return std::nullopt;
  url.path = WithoutDotSegments(url.path);
  return url;
}

std::optional<Url> Url::Resolve(const std::string& input) const {
  std::string ref = input.substr(0, input.find('#'));
  for (char& c : ref)
    if (c == '\\') c = '/';
  size_t colon = ref.find(':'), slash = ref.find_first_of("/?");
  // A colon after the first '/' or '?' belongs to the path or query, so "a/b:c" stays relative.
  if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) return Parse(ref);
  Url out = *this;
  if (ref.compare(0, 2, "//") == 0) {
    // ReadAuthority sets these two only when the text has them; the base's values would otherwise
    // carry over to the new host.
    out.userInfo.clear();
    out.portGiven = false;
    if (!ReadAuthority(ref.substr(2), &out)) return std::nullopt;
  } else if (ref.empty()) {
    return out;
  } else if (ref[0] == '/') {
    out.path = ref;
  } else if (ref[0] == '?') {
    out.path = path.substr(0, path.find('?')) + ref;
  } else {
    std::string base = path.substr(0, path.find('?'));
    // Keeps the base up to its last slash: "b.zip" against "/pub/a.zip?x=1" gives "/pub/b.zip".
    out.path = base.substr(0, base.rfind('/') + 1) + ref;
  }
  out.path = WithoutDotSegments(out.path);
  return out;
}

std::string Url::Shown() const {
  std::string s = scheme + "://" + host;
  if (portGiven) s += ":" + std::to_string(port);
  return s + path;
}

}  // namespace qvdownload
