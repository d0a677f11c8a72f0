// ADO-style connection strings: "key=value;key=value". Keys compare ignoring
// case; a value may be quoted with " or ' (a doubled quote inside stands for
// one) and ODBC-style {braces} are kept as they are. Building quotes values
// that would otherwise end their field.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace helmsor::db {

class ConnectionString {
 public:
  static ConnectionString Parse(const std::string& text);

  // The value of a key, or def when missing.
  std::string Get(const std::string& key, const std::string& def = {}) const;
  bool Has(const std::string& key) const;
  void Set(const std::string& key, const std::string& value);
  void Remove(const std::string& key);
  const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }

  // Rebuilt in ADO form, values quoted only where they need it.
  std::string ToString() const;
  // A text for error messages: every key whose name suggests a secret
  // (Password, PWD) is left out.
  std::string Describe() const;

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

// An ADO value: as it is when safe, else in double quotes with inner quotes doubled.
std::string QuoteAdoValue(const std::string& value);
// An ODBC value: as it is when safe, else in braces with inner '}' doubled.
std::string QuoteOdbcValue(const std::string& value);

}  // namespace helmsor::db
