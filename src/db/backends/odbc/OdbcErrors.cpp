// Diagnostic records into EDBEngineError, and the text conversions.
#include "db/backends/odbc/OdbcHandles.h"

#include <algorithm>

#include "platform/os/EnvDefaults.h"
#include "platform/values/Text.h"

namespace helmsor::db::odbc {

// Turns what the driver reports on a handle into exceptions, and converts text both ways between
// the process code page and UTF-16. Diagnostics reads a handle's records, scrubbing the secret
// from each message; ThrowDiagnostics passes them to ThrowRecords, which raises. Records must be
// read before the next ODBC call on that handle, which discards them.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's SQLWCHAR is UTF-16");

std::u16string ToDriverText(const std::string& text) { return AnsiToWide(text); }

std::string FromDriverText(const SQLWCHAR* text, size_t length) {
  return WideToAnsi(std::u16string(reinterpret_cast<const char16_t*>(text), length));
}

namespace {

void Scrub(std::string& message, const std::string& secret) {
  // Shorter texts occur in ordinary messages by chance ("x" in "unixODBC").
  if (secret.size() < 4) return;
  // The search resumes behind the three asterisks just written, so a secret made of asterisks
  // cannot match its own replacement forever.
  for (size_t at = message.find(secret); at != std::string::npos; at = message.find(secret, at + 3))
    message.replace(at, secret.size(), "***");
}

}  // namespace

std::vector<EDBEngineError::NativeError> Diagnostics(SQLSMALLINT type, SQLHANDLE handle,
                                                     const std::string& secret) {
  std::vector<EDBEngineError::NativeError> records;
  // Without a handle there are no records, and ThrowRecords then raises the bare what.
  if (handle == SQL_NULL_HANDLE) return records;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::vector<SQLWCHAR> text(1024);
    SQLSMALLINT length = 0;
    SQLRETURN r = SQLGetDiagRecW(type, handle, i, state, &native, text.data(),
                                 static_cast<SQLSMALLINT>(text.size()), &length);
    // The length excludes the terminator: a 1500-character message overflows the 1024 buffer,
    // which grows to 1501 before the same record is read again.
    if (r == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
      text.resize(static_cast<size_t>(length) + 1);
      r = SQLGetDiagRecW(type, handle, i, state, &native, text.data(),
                         static_cast<SQLSMALLINT>(text.size()), &length);
    }
    if (!Succeeded(r)) break;
    EDBEngineError::NativeError e;
    e.code = native;
    e.sqlState = FromDriverText(state, 5);
    e.message = Trim(FromDriverText(text.data(), std::min<size_t>(length, text.size() - 1)));
    Scrub(e.message, secret);
    records.push_back(std::move(e));
  }
  return records;
}

void ThrowDiagnostics(const std::string& what, SQLSMALLINT type, SQLHANDLE handle,
                      const std::string& secret) {
  ThrowRecords(what, Diagnostics(type, handle, secret));
}

void ThrowRecords(const std::string& what, std::vector<EDBEngineError::NativeError> records) {
  std::string message = what;
  if (!records.empty())
    message += ": " + records.front().message + " (SQLSTATE " + records.front().sqlState + ")";
  // The message is built first because the move empties records; the exception carries them all.
  throw EDBEngineError(message, std::move(records));
}

std::string StatementHead(const std::string& sql) {
  std::string t = Trim(sql);
  std::string head;
  int words = 0;
  for (size_t i = 0; i < t.size() && head.size() < 60; ++i) {
    char c = t[i];
    // Unsigned, since bytes from 0x80 up would count as blanks where char is signed.
    bool blank = static_cast<unsigned char>(c) <= ' ';
    if (blank) {
      if (!head.empty() && head.back() != ' ') {
        // The blank after the fourth word ends the head: "SELECT a, b FROM t" gives "SELECT a, b
        // FROM".
        if (++words == 4) break;
        head += ' ';
      }
      continue;
    }
    head += c;
  }
  return Trim(head);
}

}  // namespace helmsor::db::odbc
