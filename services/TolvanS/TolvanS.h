// "TolvanS.Class1": the substitute of the ERP's system-settings and
// server-function service.
//
// Methods (late-bound, see helmsor/AutoObject.h):
//   GetSysInfo(company)                 the company's settings: a [0..1, 0..n-1]
//                                       array of names ([0, i]) and values
//                                       ([1, i]); unassigned when it has none.
//   GetTolvan(function, args, context)  context = [company, company database].
//     "SimpleSQL" [statement, field]    runs one SELECT on the company database,
//                                       "$$" qualified for the product; answers
//                                       an array of rows, each an array of the
//                                       row's values in column order. Anything
//                                       but a single SELECT is refused.
//     "GetUDFTimes" [program]           the program's user-defined-field
//                                       setting for the company; "" by default.
//     "DoUpdateUDFFields" [run id]      True: the substitute keeps no
//                                       user-defined fields to update.
//
// Its settings live in the main database (schema/*/tolvan.sql):
//   TOLVAN_SYSINFO (COMPANY, NAME, VALUE)        one row per setting
//   TOLVAN_UDFTIMES (COMPANY, PROGRAM, UDFTIMES) one row per program
// The database is reached through the server configuration, as the batch
// library reaches it; every call opens its own connection and closes it.
#pragma once

#include <string>
#include <vector>

#include "helmsor/AutoObject.h"

namespace helmsor::tolvan {

inline constexpr const char* kProgID = "TolvanS.Class1";

class TolvanServer : public AutoObject {
 public:
  Variant Invoke(const std::string& method, std::vector<Variant>& args) override;
};

// The database side (TolvanData.cpp). Each raises Exception naming the
// function on a failure.
Variant ReadSysInfo(const std::string& company);
std::string ReadUDFTimes(const std::string& company, const std::string& program);
Variant RunSimpleSQL(const std::string& statement, const std::string& companyDatabase);

// Empty when sql is a single SELECT statement, otherwise why it is not.
std::string WhyNotSingleSelect(const std::string& sql);

}  // namespace helmsor::tolvan
