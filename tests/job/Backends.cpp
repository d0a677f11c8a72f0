// The database products the conformance suite runs on.
#include "Installation.h"

namespace helmsor::test {

std::vector<Backend> Backends() {
  return {
      {"SQLite", [] { return std::string(); }, MakeSQLiteInstallation},
  };
}

}  // namespace helmsor::test
