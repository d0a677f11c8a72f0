// SQL preparation: the table-prefix placeholder, assigning statements to
// query components (with the audit columns), and running a query with
// positional values.
#include <string>

#include "batch/BaseBatchSD.h"
#include "batch/BaseBatchSDU.h"
#include "db/Product.h"
#include "db/SqlParams.h"
#include "lib/StrUtils.h"
#include "platform/components/Dialogs.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

constexpr const char* kPlaceholder = "$$";

// Whether a statement's first word (db::FirstWordOf) holds the given word
// (in capitals), in any case. Nothing is copied: this runs for every
// statement of every row.
bool WordHas(std::string_view word, std::string_view upper) {
  for (size_t i = 0; i + upper.size() <= word.size(); ++i)
    if (SameText(word.substr(i, upper.size()), upper)) return true;
  return false;
}

// The text with every placeholder outside a quoted literal replaced by the
// qualifier. Values reach statement texts as literals in single quotes with
// inner quotes doubled (a doubled quote toggles twice), so a value holding
// "$$" keeps it. Neither byte can be the second byte of a GB or BIG5
// character, so the bytes are read one by one.
std::string Qualified(std::string_view text, std::string_view qualifier) {
  std::string out;
  out.reserve(text.size() + qualifier.size());
  bool inLiteral = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'') {
      inLiteral = !inLiteral;
    } else if (!inLiteral && text[i] == '$' && i + 1 < text.size() && text[i + 1] == '$') {
      out += qualifier;
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

bool Selected(const TQvADOQuery& q, const std::string& queryName, bool all) {
  return all || SameText(q.Name(), queryName);
}

}  // namespace

std::string TdmBatch::TablePrefixFor(const std::string& prefix, bool byLine) {
  return ProductPrefix(ProductFor(FDBType), prefix, byLine);
}

std::string TdmBatch::CompanyQualifier(const std::string& prefix, bool byLine) {
  const Product& d = ProductFor(FDBType);
  std::string p = Trim(prefix);
  // The qualified names must resolve before the statement runs. Without a
  // connection the statement fails later, when it runs, as on every product.
  // A company database file that cannot be opened stops the run as an
  // unreachable main database does.
  if (d.attachCompanyDatabase && !p.empty() && dbBatch.Connected()) {
    try {
      dbBatch.AttachCompanyDatabase(p);
    } catch (const EDBEngineError& e) {
      Unreachable("cannot connect to the company database " + p + ": " + EngineReason(e));
      throw;
    }
  }
  return ProductPrefix(d, p, byLine);
}

std::string TdmBatch::ReplaceTablePrefix(const std::string& text, const std::string& prefix, bool byLine) {
  if (text.find(kPlaceholder) == std::string::npos) return text;
  return Trim(Qualified(text, CompanyQualifier(prefix, byLine)));
}

void TdmBatch::ApplyTablePrefix(const std::string& queryName) {
  bool all = SameText(queryName, "All");
  // A job names one query for every row: the names are compared before any
  // component is asked whether it is a query.
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (!all && !SameText(c->Name(), queryName)) continue;
    auto* q = dynamic_cast<TQvADOQuery*>(c);
    if (!q) continue;
    const std::string& text = q->SQLText();
    // A text without the placeholder is left alone, so an open query stays open.
    if (text.find(kPlaceholder) == std::string::npos) {
    } else if (const auto& t = q->SQLTemplate()) {
      const std::vector<std::string> values = q->TemplateValues();  // the query's own change with the template
      std::vector<std::string_view> views(values.begin(), values.end());
      q->SetSQLTemplate(PrefixedTemplate(*t, FConnection), views);
    } else {
      q->SetSQLText(ReplaceTablePrefix(text, FConnection, false));
    }
    if (!all) break;
  }
}

std::shared_ptr<const db::SqlTemplate> TdmBatch::PrefixedTemplate(const db::SqlTemplate& t,
                                                                   const std::string& prefix) {
  // Each piece as the whole text would be, trimmed only at the ends of the
  // whole (the values are whole literals: each piece starts outside one).
  const std::string qualifier = CompanyQualifier(prefix, false);
  std::vector<std::string> pieces;
  for (const std::string& piece : t.Pieces()) pieces.push_back(Qualified(piece, qualifier));
  pieces.front().erase(0, pieces.front().find_first_not_of(" \t\r\n"));
  pieces.back().erase(pieces.back().find_last_not_of(" \t\r\n") + 1);
  return std::make_shared<db::SqlTemplate>(std::move(pieces));
}

void ApplyTablePrefixByLine(TdmBatch& module, const std::string& queryName, const std::string& prefix) {
  bool all = SameText(queryName, "All");
  for (TQvADOQuery* q : module.Queries()) {
    if (!Selected(*q, queryName, all)) continue;
    for (int i = 0; i < q->SQL().Count(); ++i) {
      const std::string& line = q->SQL()[i];
      if (line.find(kPlaceholder) != std::string::npos) q->SetSQLLine(i, module.ReplaceTablePrefix(line, prefix, true));
    }
    if (!all) break;
  }
}

void LookUpOnMain(TdmBatch& module, const std::string& sql, const std::string& param, const std::string& value,
                  const std::function<void(TQvADOQuery&)>& read) {
  TQvADOQuery& q = module.qryMain;
  try {
    module.SetQuerySQL(q, sql);
    module.ApplyTablePrefix(q.Name());
    q.ParamByName(param).SetAsString(value);
    q.Open();
    q.First();
    if (!q.Eof()) read(q);
  } catch (...) {
    q.Close();
    q.SQLClear();
    throw;
  }
  q.Close();
  q.SQLClear();
}

bool TdmBatch::SetQuerySQL(TQvADOQuery& query, const std::string& sql) {
  const std::string_view word = db::FirstWordOf(sql);
  if (FAutoAudit && (WordHas(word, "INSERT") || WordHas(word, "UPDATE"))) {
    SetQueryTemplate(query, AuditTemplate(sql));
    return true;
  }
  query.Close();
  query.SQLClear();
  query.SQLAdd(sql);
  query.Prepare();
  return true;
}

void TdmBatch::SetQueryTemplate(TQvADOQuery& query, std::shared_ptr<const db::SqlTemplate> audited) {
  query.SetSQLTemplate(std::move(audited), {AuditStamp()});
  query.Prepare();
}

namespace {

void SetParam(TParam& p, const Variant& v) {
  switch (v.Type()) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte:
      p.SetAsInteger(v.AsInt());
      break;
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
      p.SetAsFloat(v.AsFloat());
      break;
    case VarType::Date:
      p.SetAsDateTime(v.AsDateTime());
      break;
    case VarType::Null:
      // A null value stays a null parameter rather than failing the conversion.
      p.Clear();
      break;
    default:
      if (const std::string* text = v.TextPtr())
        p.SetAsString(*text);
      else
        p.SetAsString(v.AsString());
      break;
  }
}

}  // namespace

bool TdmBatch::ExecQuery(TQvADOQuery& query, const Variant& values) {
  int n = query.ParamCount();
  // Anything but an array carries no values. A job's arrays are indexed
  // from 0 and read directly; any other goes through the array's checks.
  const std::vector<Variant>* items = values.ItemsFromZero();
  int given = items ? static_cast<int>(items->size()) : values.IsArray() ? values.HighBound() + 1 : 0;
  if (given < n) {
    ShowMessage(GetBatchText("sNoEnoughPrams", "注意 !! Sql 参数值传不够 ....."));
    return false;
  }
  query.UnPrepare();  // closes it
  for (int i = 0; i < n; ++i) SetParam(query.Params(i), items ? (*items)[static_cast<size_t>(i)] : values[i]);
  if (WordHas(query.FirstWord(), "SELECT")) {
    query.Open();
    query.First();
  } else {
    query.ExecSQL();
  }
  return true;
}

}  // namespace helmsor
