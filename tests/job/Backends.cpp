// The database products the conformance suite runs on.
#include "Installation.h"
#include "job/PgJobInstallation.h"

namespace helmsor::test {

// The second member returns an empty string when the product can run, otherwise the reason shown
// for skipping it. The environment is asked anew at each call.
std::vector<Backend> Backends() {
  return {
      {"SQLite", [] { return std::string(); }, MakeSQLiteInstallation},
      {"PostgreSQL",
       [] {
         return PgServer::FromEnvironment().Available()
                    ? std::string()
                    : std::string("no PostgreSQL test server (HELMSOR_TEST_PG_PORT unset)");
       },
       []() -> std::unique_ptr<Installation> {
         return std::make_unique<PgJobInstallation>(PgServer::FromEnvironment());
       }},
  };
}

std::vector<Backend> BackendsWithEveryJournal() {
  std::vector<Backend> all = Backends();
  // Position 1 puts the rollback journal right after plain SQLite and before PostgreSQL.
  all.insert(all.begin() + 1,
             {"SQLiteRollbackJournal", [] { return std::string(); }, MakeSQLiteRollbackJournalInstallation});
  return all;
}

}  // namespace helmsor::test
