/*
 * Opens the main or a company database of an installation and runs SQL on it. The constructor
 * reads the configuration through a temporary registry, checks that the product can be installed
 * on, and connects; the other methods then share that one connection and product. Backend
 * exceptions are turned into InstallError with the database's name in front.
 */
#include "install/Database.h"

#include <charconv>

#include "config/HelmsorINI.h"
#include "db/backends/sqlite/SQLiteBackend.h"
#include "helmsor/Exceptions.h"
#include "install/ProductInstall.h"
#include "platform/os/Env.h"
#include "platform/values/Text.h"

namespace helmsor::install {

namespace {

// The configuration read with this registry instead of the process's one.
class RegistryEnv : public EnvWrapper {
 public:
  // Makes itself the current environment and the destructor puts the previous one back, so nested
  // instances must end in reverse order. The registry is held by reference and must outlive the
  // object.
  explicit RegistryEnv(const Registry& r) : EnvWrapper(CurrentEnv()), registry_(r) { previous_ = SetCurrentEnv(this); }
  ~RegistryEnv() override { SetCurrentEnv(previous_); }
  const Registry& GetRegistry() override { return registry_; }

 private:
  const Registry& registry_;
  Env* previous_ = nullptr;
};

// Null and empty text both come out as "". The 40 bytes hold the longest 64-bit integer or
// shortest-form double, so the result of to_chars needs no check.
std::string CellText(const db::CellView& c) {
  char buf[40];
  switch (c.kind) {
    case db::CellKind::Null: return "";
    case db::CellKind::Integer: return std::string(buf, std::to_chars(buf, buf + sizeof buf, c.i).ptr);
    case db::CellKind::Float: return std::string(buf, std::to_chars(buf, buf + sizeof buf, c.f).ptr);
    default: return std::string(c.text);
  }
}

}  // namespace

Database::Database(const Registry& registry, const std::string& company)
    : name_(company.empty() ? "main database" : "company database " + company) {
  // The name is later appended to SQL text and used to derive a file name, where it cannot be
  // bound as a parameter, so it is checked before anything else happens.
  if (!company.empty() && !IsPlainIdentifier(company))
    throw InstallError("'" + company + "' is no company database name (letters, digits, underscores)");
  try {
    db::ConnectionString cs;
    {
      // The inner block limits the replaced registry to reading the configuration; the process's
      // own environment is back before the connection is made.
      RegistryEnv env(registry);
      THelmsorIniS ini;
      if (!ini.FErrorCode.empty() || !ini.FDBSettings.IsArray())
        throw InstallError("the installation's configuration cannot be read (" +
                           (ini.FIniFileName.empty() ? std::string("no server folder") : ini.FIniFileName) + ")");
      product_ = &ProductFor(ini.FDBType);
      if (!ProductInstallable(*product_))
        throw InstallError(std::string("tables cannot be installed on ") + product_->name + " (" + ini.FIniFileName + ")");
      cs = db::ConnectionString::Parse(ini.GetConnectionString());
    }
    if (product_->fileDatabase) {
      cs.Set("Mode", "Create");
      // A file database keeps each company in a file derived from the main one; other products use
      // a schema on the same connection, created and then selected below.
      if (!company.empty()) cs.Set("Data Source", db::sqlite::CompanyDatabaseFile(cs.Get("Data Source"), company));
    }
    conn_ = db::ConnectBackend(cs);
    if (!product_->fileDatabase && !company.empty()) {
      Exec(InstallOf(*product_).createSchemaSQL + company);
      Exec(InstallOf(*product_).useSchemaSQL + company);
    }
  } catch (const Exception& e) {
    throw InstallError("cannot open the " + name_ + ": " + e.what());
  }
}

void Database::Exec(const std::string& statement) {
  try {
    conn_->Prepare(statement)->Execute();
  } catch (const Exception& e) {
    throw InstallError(name_ + ": " + e.what());
  }
}

// Splits the script at semicolons outside single quotes and sends the statements in batches. A
// failure throws at once, and the rest is not sent.
void Database::ExecScript(const std::string& sql) {
  // A few hundred statements in one round trip where the product takes them.
  const int perTrip = InstallOf(*product_).runsStatementBatches ? 500 : 1;
  std::string statement, batch;
  int batched = 0;
  bool quoted = false;
  auto send = [&] {
    if (batched) Exec(batch);
    batch.clear();
    batched = 0;
  };
  auto run = [&] {
    std::string t = Trim(statement);
    statement.clear();
    if (t.empty()) return;
    // Statements collected so far go out first, so they stay on their side of the transaction
    // boundary. The boundary itself goes through the connection's own Begin and Commit.
    if (SameText(t, "BEGIN") || SameText(t, "COMMIT")) {
      send();
      try {
        return SameText(t, "BEGIN") ? conn_->Begin() : conn_->Commit();
      } catch (const Exception& e) {
        throw InstallError(name_ + ": " + e.what());
      }
    }
    // Three statements a, b and c travel as "a;\nb;\nc" in one Exec; with perTrip 1 each is sent
    // as soon as it is complete.
    batch.append(batch.empty() ? "" : ";\n").append(t);
    if (++batched == perTrip) send();
  };
  for (char ch : sql) {
    // A doubled quote flips the flag twice, so in 'it''s; ok' the semicolon still counts as
    // quoted.
    if (ch == '\'') quoted = !quoted;
    if (ch == ';' && !quoted)
      run();
    else
      statement += ch;
  }
  // Takes a last statement that has no semicolon; send then flushes the batch that never reached
  // perTrip.
  run();
  send();
}

Rows Database::Query(const std::string& sql) {
  try {
    auto rows = conn_->Prepare(sql)->Query();
    Rows out;
    for (int64_t r = 0; r < rows->RowCount(); ++r) {
      out.emplace_back();
      for (int c = 0; c < rows->ColumnCount(); ++c) out.back().push_back(CellText(rows->Cell(r, c)));
    }
    return out;
  } catch (const Exception& e) {
    throw InstallError(name_ + ": " + e.what());
  }
}

bool Database::HasTable(const std::string& table) {
  try {
    auto st = conn_->Prepare(InstallOf(*product_).tableExistsSQL);
    st->BindText(0, table);
    return st->Query()->RowCount() > 0;
  } catch (const Exception& e) {
    throw InstallError(name_ + ": " + e.what());
  }
}

}  // namespace helmsor::install
