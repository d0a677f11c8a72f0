// Where a transfer may be redirected: the same scheme or a stronger one on
// the same server, or a server the installation names beside the library.
#include <cctype>
#include <fstream>
#include <sstream>

#include "QVDownLoad.h"
#include "platform/values/Text.h"

namespace qvdownload {

using helmsor::LowerCase;

namespace {

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

std::vector<std::string> AllowedHosts(const std::string& iniFile) {
  std::ifstream in(iniFile);
  std::vector<std::string> out;
  std::string line, section;
  while (std::getline(in, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = LowerCase(Trimmed(line.substr(1, line.size() - 2)));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos || section != "redirects" || LowerCase(Trimmed(line.substr(0, eq))) != "allowedhosts")
      continue;
    std::string value = line.substr(eq + 1);
    for (char& c : value)
      if (c == ',' || c == ';') c = ' ';
    std::istringstream words(value);
    for (std::string w; words >> w;) out.push_back(LowerCase(w));
  }
  return out;
}

std::string RedirectPolicy::Refusal(const Url& from, const Url& to) const {
  if (to.scheme != "http" && to.scheme != "https") return "only http and https are followed";
  if (from.scheme == "https" && to.scheme == "http") return "it leaves https for http";
  // http's default port becoming https's is the same server made secure.
  const bool upgraded = from.scheme == "http" && to.scheme == "https" && from.port == 80 && to.port == 443;
  if (from.host == to.host && (from.port == to.port || upgraded)) return {};
  for (const std::string& a : allowed_)
    if (a == to.host || a == to.HostAndPort()) return {};
  return "it goes to another server (" + to.HostAndPort() + ")";
}

}  // namespace qvdownload
