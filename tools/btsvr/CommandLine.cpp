/*
 * Turns the arguments of one command into a map from option name to text and reads typed values
 * back from it. The constructor holds every argument against the command's own option list, so
 * unknown, repeated or incomplete options fail before a getter is called. The getters then judge
 * only the value, and both stages report through UsageError.
 */
#include "CommandLine.h"

#include <strings.h>

#include <cstdlib>

namespace btsvr {

CommandLine::CommandLine(const std::vector<std::string>& args, std::initializer_list<OptionSpec> specs) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // There are no positional arguments, and a bare "--" is refused as well.
    if (a.rfind("--", 0) != 0 || a.size() == 2) throw UsageError("unexpected argument '" + a + "'");
    // Only the first equals sign splits: "--company=A=B" gives the name "company" and the value
    // "A=B".
    size_t eq = a.find('=');
    std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const OptionSpec* option = nullptr;
    for (const OptionSpec& s : specs)
      if (name == s.name) option = &s;
    if (option == nullptr) throw UsageError("unknown option '--" + name + "'");
    if (values_.count(name) != 0) throw UsageError("option --" + name + " given twice");
    if (!option->takesValue) {
      if (eq != std::string::npos) throw UsageError("option --" + name + " takes no value");
      // A switch is stored with empty text, so ask for it with Has; Value cannot tell it from an
      // absent one.
      values_[name] = "";
    } else if (eq != std::string::npos) {
      values_[name] = a.substr(eq + 1);
    } else {
      if (i + 1 >= args.size()) throw UsageError("option --" + name + " needs a value");
      // Takes the next argument as it stands, even one that starts with dashes, and steps over it.
      values_[name] = args[++i];
    }
  }
}

std::string CommandLine::Value(const std::string& name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

std::string CommandLine::Required(const std::string& name, const std::string& command) const {
  std::string v = Value(name);
  // An option given with an empty value counts as not given.
  if (v.empty()) throw UsageError(command + " needs --" + name);
  return v;
}

bool CommandLine::YesNo(const std::string& name, bool fallback) const {
  // The fallback covers only an absent option; an empty value goes on to the error below.
  if (!Has(name)) return fallback;
  const std::string v = Value(name);
  for (const char* yes : {"Y", "yes"})
    if (strcasecmp(v.c_str(), yes) == 0) return true;
  for (const char* no : {"N", "no"})
    if (strcasecmp(v.c_str(), no) == 0) return false;
  throw UsageError("--" + name + " wants Y or N, not '" + v + "'");
}

long CommandLine::Number(const std::string& name, long low, long high, long fallback) const {
  if (!Has(name)) return fallback;
  const std::string v = Value(name);
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  // The empty text needs its own test, because strtol then stops at the terminator just as after a
  // good number. For "12x" end points at the x.
  if (v.empty() || *end != '\0' || n < low || n > high)
    throw UsageError("--" + name + " wants a number from " + std::to_string(low) + " to " + std::to_string(high) +
                     ", not '" + v + "'");
  return n;
}

}  // namespace btsvr
