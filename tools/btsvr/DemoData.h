// The demo company's sample data, as SQL text for the company database.
//
// Open vouchers generated from notes documents of every source type, each
// with its journal header, two lines and the notes document that carries its
// reference; and the rows a cancellation must leave alone: a header not
// journalised (TA014 'N'), a header of a voucher already void, a header whose
// voucher row is missing, and an open voucher of an unexpected source type.
#pragma once

#include <string>

namespace btsvr {

// The company identifier, company database and user of the demo.
inline constexpr const char* kDemoCompany = "DEMO";
inline constexpr const char* kDemoUser = "DS";

// INSERT statements for the demo company: company, user, accounting options
// and periods, and `vouchers` generated vouchers (at least 1).
std::string DemoCompanySql(int vouchers);

// INSERT statements for the main database: messages and the Tolvan
// service's settings of the demo company (current year and period).
std::string DemoMainSql();

}  // namespace btsvr
