// The command line of one btsvr command: options as "--name value" or
// "--name=value", switches as "--name". Anything else, a repeated option or
// a missing value is a UsageError naming the argument.
#pragma once

#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace btsvr {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct OptionSpec {
  const char* name;  // without the dashes
  bool takesValue;
};

class CommandLine {
 public:
  CommandLine(const std::vector<std::string>& args, std::initializer_list<OptionSpec> specs);

  bool Has(const std::string& name) const { return values_.count(name) != 0; }
  std::string Value(const std::string& name, const std::string& fallback = {}) const;
  // A value that must be given.
  std::string Required(const std::string& name, const std::string& command) const;
  // A yes/no value: Y, N, yes, no (any case), or fallback when not given.
  bool YesNo(const std::string& name, bool fallback) const;
  // A whole number within [low, high].
  long Number(const std::string& name, long low, long high, long fallback) const;

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace btsvr
