#include "InstallationDb.h"

#include <cctype>
#include <stdexcept>

#include "db/ConnectionString.h"
#include "install/ProductInstall.h"
#include "platform/values/Text.h"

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

// A cell that is not text, NULL included, reads as an empty string.
std::string Text(const helmsor::db::CellView& c) { return c.kind == CellKind::Text ? std::string(c.text) : ""; }

// The path is quoted so that a semicolon in it does not end the Data Source value.
std::unique_ptr<BackendConnection> ConnectSQLite(const std::string& file) {
  return ConnectBackend(ConnectionString::Parse("Provider=SQLite;Data Source=" + helmsor::db::QuoteAdoValue(file)));
}

}  // namespace

InstallationDb::InstallationDb(const helmsor::THelmsorIniS& ini)
    : product_(&helmsor::ProductFor(ini.FDBType)), connectionString_(ini.GetConnectionString()) {
  // The label is put together from single settings rather than from the connection string, which
  // keeps the password out of it.
  const std::string& cs = connectionString_;
  if (product_->fileDatabase) {
    mainLabel_ = "main database " + ConnectionString::Parse(cs).Get("Data Source");
  } else {
    mainLabel_ = "main database " + ini.FDBSettings.At(0, 4).AsString() + " on " + ini.GetMainServerName();
  }
  main_ = ConnectBackend(ConnectionString::Parse(cs));
}

std::string InstallationDb::SchemaOf(const std::string& company) const {
  return Lower(company);
}

std::string InstallationDb::Label(const std::string& company) const {
  if (company.empty()) return mainLabel_;
  if (product_->fileDatabase) {
    // The path is known only after Connection has looked it up; before that the label carries the
    // name alone.
    auto it = companyFiles_.find(company);
    return "company database " + company + (it == companyFiles_.end() ? "" : " " + it->second);
  }
  return "company database " + company + " (schema " + SchemaOf(company) + ")";
}

BackendConnection& InstallationDb::Connection(const std::string& company) {
  if (company.empty()) return *main_;
  // A company's name reaches a statement's text (the schema): a plain identifier only.
  if (!helmsor::IsPlainIdentifier(company))
    throw std::invalid_argument("'" + company + "' is no company database name (letters, digits, underscores)");
  auto it = companies_.find(company);
  if (it != companies_.end()) return *it->second;
  std::unique_ptr<BackendConnection> c;
  if (product_->fileDatabase) {
    // The backend knows where a company's file lies: attach it and ask.
    main_->AttachCompanyDatabase(company);
    auto rows = main_->Prepare("PRAGMA database_list")->Query();
    std::string file;
    for (int64_t r = 0; r < rows->RowCount(); ++r)
      if (helmsor::SameText(Text(rows->Cell(r, 1)), company)) file = Text(rows->Cell(r, 2));
    companyFiles_[company] = file;
    c = ConnectSQLite(file);
  } else {
    // A connection of its own whose current schema is the company's.
    c = ConnectBackend(ConnectionString::Parse(connectionString_));
    c->Prepare(helmsor::InstallOf(*product_).useSchemaSQL + SchemaOf(company))->Execute();
  }
  return *(companies_[company] = std::move(c));
}

std::vector<std::string> InstallationDb::Existing(const std::string& company, const std::vector<std::string>& tables) {
  auto st = Connection(company).Prepare(helmsor::InstallOf(*product_).tableExistsSQL);
  std::vector<std::string> out;
  for (const std::string& t : tables) {
    st->Bind(0, helmsor::Variant(t));
    if (st->Query()->RowCount() > 0) out.push_back(t);
  }
  return out;
}

}  // namespace btsvr
