#include "InstallationDb.h"

#include <cctype>
#include <stdexcept>

#include "SchemaScript.h"
#include "db/ConnectionString.h"
#include "platform/Text.h"

namespace btsvr {

using helmsor::db::BackendConnection;
using helmsor::db::CellKind;
using helmsor::db::ConnectBackend;
using helmsor::db::ConnectionString;

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Text(const helmsor::db::CellView& c) { return c.kind == CellKind::Text ? std::string(c.text) : ""; }

std::unique_ptr<BackendConnection> ConnectSQLite(const std::string& file, bool create) {
  return ConnectBackend(ConnectionString::Parse("Provider=SQLite;Data Source=" + helmsor::db::QuoteAdoValue(file) +
                                                (create ? ";Mode=Create" : "")));
}

}  // namespace

InstallationDb::InstallationDb(const helmsor::THelmsorIniS& ini, bool create)
    : sqlite_(ini.FDBType == helmsor::kDBTypeSQLite), create_(create) {
  std::string cs = ini.GetConnectionString();
  if (sqlite_) {
    ConnectionString parsed = ConnectionString::Parse(cs);
    mainFile_ = parsed.Get("Data Source");
    mainLabel_ = "main database " + mainFile_;
    if (create) cs += ";Mode=Create";
  } else {
    mainLabel_ = "main database " + ini.FDBSettings.At(0, 4).AsString() + " on " + ini.GetMainServerName();
  }
  main_ = ConnectBackend(ConnectionString::Parse(cs));
}

std::string InstallationDb::SchemaOf(const std::string& company) const {
  return company.empty() ? "public" : Lower(company);
}

std::string InstallationDb::Label(const std::string& company) const {
  if (company.empty()) return mainLabel_;
  if (sqlite_) {
    auto it = companyFiles_.find(company);
    return "company database " + company + (it == companyFiles_.end() ? "" : " " + it->second);
  }
  return "company database " + company + " (schema " + SchemaOf(company) + ")";
}

BackendConnection& InstallationDb::Connection(const std::string& company) {
  // A company's name reaches statement texts (the schema): a plain identifier only.
  if (!company.empty() && !helmsor::IsPlainIdentifier(company))
    throw std::invalid_argument("'" + company + "' is no company database name (letters, digits, underscores)");
  if (company.empty() || !sqlite_) return *main_;
  auto it = companies_.find(company);
  if (it != companies_.end()) return *it->second;
  // The backend knows where a company's file lies: attach it and ask.
  main_->AttachCompanyDatabase(company);
  auto rows = main_->Prepare("PRAGMA database_list")->Query();
  std::string file;
  for (int64_t r = 0; r < rows->RowCount(); ++r)
    if (helmsor::SameText(Text(rows->Cell(r, 1)), company)) file = Text(rows->Cell(r, 2));
  companyFiles_[company] = file;
  return *(companies_[company] = ConnectSQLite(file, create_));
}

std::vector<std::string> InstallationDb::Existing(const std::string& company, const std::vector<std::string>& tables) {
  BackendConnection& c = Connection(company);
  auto st = c.Prepare(sqlite_ ? "SELECT name FROM sqlite_master WHERE type='table' AND upper(name)=upper(?)"
                              : "SELECT table_name FROM information_schema.tables "
                                "WHERE table_schema=? AND upper(table_name)=upper(?)");
  std::vector<std::string> out;
  for (const std::string& t : tables) {
    int i = 0;
    if (!sqlite_) st->Bind(i++, helmsor::Variant(SchemaOf(company)));
    st->Bind(i, helmsor::Variant(t));
    if (st->Query()->RowCount() > 0) out.push_back(t);
  }
  return out;
}

void InstallationDb::RunScript(const std::string& company, const std::string& script) {
  BackendConnection& c = Connection(company);
  c.Begin();
  try {
    if (!sqlite_) {
      // The scripts name no schema: a company's tables go to its own.
      if (!company.empty()) c.Prepare("CREATE SCHEMA IF NOT EXISTS " + SchemaOf(company))->Execute();
      c.Prepare("SET LOCAL search_path TO " + SchemaOf(company))->Execute();
    }
    for (const std::string& st : SchemaStatements(script)) c.Prepare(st)->Execute();
    c.Commit();
  } catch (...) {
    c.Rollback();
    throw;
  }
}

}  // namespace btsvr
