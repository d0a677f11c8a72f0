// Where a transfer may be redirected: the same scheme or a stronger one on
// the same server, or a server the installation names beside the library.
#include <dlfcn.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "QVDownLoad.h"

namespace qvdownload {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) return {};
  std::string out = text;
  curl_free(text);
  return out;
}

// The folder this library was loaded from, with a trailing '/'.
std::string LibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path = info.dli_fname;
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// AllowedHosts of section [Redirects] (names in any case; entries separated
// by blanks, commas or semicolons); nothing when the file is missing.
std::vector<std::string> AllowedHosts(const std::string& iniFile) {
  std::ifstream in(iniFile);
  std::vector<std::string> out;
  std::string line, section;
  while (std::getline(in, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Lower(Trimmed(line.substr(1, line.size() - 2)));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos || section != "redirects" || Lower(Trimmed(line.substr(0, eq))) != "allowedhosts")
      continue;
    std::string value = line.substr(eq + 1);
    for (char& c : value)
      if (c == ',' || c == ';') c = ' ';
    std::istringstream words(value);
    for (std::string w; words >> w;) out.push_back(Lower(w));
  }
  return out;
}

}  // namespace

RedirectPolicy RedirectPolicy::OfInstallation() {
  return RedirectPolicy(AllowedHosts(LibraryFolder() + "QVDownLoad.ini"));
}

std::string RedirectPolicy::Refusal(CURLU* from, CURLU* to) const {
  const std::string fromScheme = Lower(Part(from, CURLUPART_SCHEME)), toScheme = Lower(Part(to, CURLUPART_SCHEME));
  if (toScheme != "http" && toScheme != "https") return "only http and https are followed";
  if (fromScheme == "https" && toScheme == "http") return "it leaves https for http";
  const std::string fromHost = Lower(Part(from, CURLUPART_HOST)), toHost = Lower(Part(to, CURLUPART_HOST));
  const std::string fromPort = Part(from, CURLUPART_PORT, CURLU_DEFAULT_PORT);
  const std::string toPort = Part(to, CURLUPART_PORT, CURLU_DEFAULT_PORT);
  // http's default port becoming https's is the same server made secure.
  const bool upgraded = fromScheme == "http" && toScheme == "https" && fromPort == "80" && toPort == "443";
  if (fromHost == toHost && (fromPort == toPort || upgraded)) return {};
  for (const std::string& a : allowed_)
    if (a == toHost || a == toHost + ":" + toPort) return {};
  return "it goes to another server (" + toHost + ":" + toPort + ")";
}

}  // namespace qvdownload
