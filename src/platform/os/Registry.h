// Registry: read-only keys and string values, as the system reads them from
// HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT.
//
// Key paths are written with backslashes below the root ("Software\QVR\Helmsor");
// key and value names compare ignoring case. The empty value name is the key's
// default value (@= in an export file).
#pragma once

#include <map>
#include <string>

namespace helmsor {

enum class RegRoot { LocalMachine, ClassesRoot };

class Registry {
 public:
  virtual ~Registry() = default;
  virtual bool KeyExists(RegRoot root, const std::string& key) const = 0;
  // False when the key or the value is missing.
  virtual bool ReadString(RegRoot root, const std::string& key, const std::string& name,
                          std::string* value) const = 0;
};

// A registry held in memory: the parsed export file on Linux, and the fake
// of tests.
class MemRegistry : public Registry {
 public:
  // Parses the Windows registry export format ("Windows Registry Editor
  // Version 5.00" or "REGEDIT4"), written as UTF-16LE with BOM, UTF-8 or in
  // the process code page; names and values come out in the process code
  // page. Only string values of HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT are
  // kept; lines that cannot be read are skipped; a later value of the same
  // name replaces an earlier one, as an import would.
  static MemRegistry Parse(const std::string& text);

  // Sets (or replaces) a value; the key and its parents come into existence.
  void SetString(RegRoot root, const std::string& key, const std::string& name, const std::string& value);
  void AddKey(RegRoot root, const std::string& key);

  bool KeyExists(RegRoot root, const std::string& key) const override;
  bool ReadString(RegRoot root, const std::string& key, const std::string& name,
                  std::string* value) const override;

 private:
  // "<root>\<upper-cased key>" -> upper-cased value name -> value
  std::map<std::string, std::map<std::string, std::string>> keys_;
};

// Where the Linux build reads its registry file from.
std::string RegistryFilePath();  // $HELMSOR_REGISTRY or /etc/helmsor/registry.reg

}  // namespace helmsor
