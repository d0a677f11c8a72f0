// A thin owner of sqlite3 handles for the benchmark tools. Every failure
// raises std::runtime_error naming the file and the statement.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vchx {

struct BenchError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Stmt;

class Db {
 public:
  Db(const std::string& file, int flags = SQLITE_OPEN_READWRITE);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  void Exec(const std::string& sql);
  int64_t Count(const std::string& sql);  // first column of the first row
  sqlite3* handle() const { return db_; }
  const std::string& file() const { return file_; }
  [[noreturn]] void Fail(const std::string& what) const;

 private:
  sqlite3* db_ = nullptr;
  std::string file_;
};

class Stmt {
 public:
  Stmt(Db& db, const std::string& sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& Bind(int index, const std::string& text);
  bool Step();  // true while a row is there
  void Run();   // steps to the end and resets
  void Reset();
  std::string Text(int col) const;
  sqlite3_stmt* handle() const { return st_; }

 private:
  Db& db_;
  sqlite3_stmt* st_ = nullptr;
  std::string sql_;
};

std::string ReadTextFile(const std::string& path);

}  // namespace vchx
