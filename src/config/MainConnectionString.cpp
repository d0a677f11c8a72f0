// The connection string of the main database: the settings handed to the
// product's builder (db/Product.h).
#include <algorithm>

#include "config/HelmsorINI.h"
#include "helmsor/Exceptions.h"

namespace helmsor {

std::string THelmsorIniS::GetConnectionString() const {
  if (!FDBSettings.IsArray())
    throw EDatabaseError("no database settings: registry key \"" + std::string(kHelmsorRegKey) +
                         "\" or its \"ServerPath\" is missing");
  const Product& product = ProductFor(FDBType);
  const Variant& s = FDBSettings;
  MainDatabaseSettings m;
  m.server = GetMainServerName();
  m.port = FMainServerPort;
  m.database = s.At(0, 4).AsString();
  if (product.fileDatabase) m.database = ResolvePath(m.database, FServerPath);
  m.user = s.At(0, 1).AsString();
  m.password = s.At(0, 2).AsString();
  m.odbcDriver = FMainODBCDriver;
  m.synchronous = FMainSynchronous;
  m.journalMode = FMainJournalMode;
  m.testVfs = FMainTestVFS;
  m.driverLog = FMainODBCLog;
  m.connectionTimeout = s.At(0, 6).AsInt();
  m.commandTimeout = s.At(0, 7).AsInt();
  std::string cs = product.connectionString(m, product);
  // The settings' copy of the password is not needed any more.
  std::fill(m.password.begin(), m.password.end(), '\0');
  return cs;
}

}  // namespace helmsor
