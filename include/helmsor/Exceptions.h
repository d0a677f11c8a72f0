// Exception classes shared by the library, its hosts and modification libraries.
//
// Every exception that can leave the library derives from std::exception, and
// what() is the message, so a host built with any framework can catch it. The
// class name is what error reports print in front of the message.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace helmsor {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  std::string message_;
};

// A variant held a value of the wrong kind, or an array index was out of range.
class EVariantError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EVariantError"; }
};

// A text could not be read as the value it must hold (a number, a date).
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EConvertError"; }
};

// A database component was misused (missing field, unknown provider, ...).
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EDatabaseError"; }
};

// The database engine refused a statement; carries every native error record.
class EDBEngineError : public EDatabaseError {
 public:
  struct NativeError {
    int64_t code = 0;
    std::string sqlState;  // empty where the engine has none (SQLite)
    std::string message;
  };

  EDBEngineError(std::string message, std::vector<NativeError> errors)
      : EDatabaseError(std::move(message)), errors_(std::move(errors)) {}
  const char* ClassName() const noexcept override { return "EDBEngineError"; }
  const std::vector<NativeError>& Errors() const noexcept { return errors_; }

 private:
  std::vector<NativeError> errors_;
};

// An operating-system call failed; code is the system error number.
class EOSError : public Exception {
 public:
  EOSError(std::string message, int code) : Exception(std::move(message)), code_(code) {}
  const char* ClassName() const noexcept override { return "EOSError"; }
  int ErrorCode() const noexcept { return code_; }

 private:
  int code_;
};

// A file read or write failed; code is the I/O error number.
class EInOutError : public Exception {
 public:
  EInOutError(std::string message, int code) : Exception(std::move(message)), code_(code) {}
  const char* ClassName() const noexcept override { return "EInOutError"; }
  int ErrorCode() const noexcept { return code_; }

 private:
  int code_;
};

}  // namespace helmsor
