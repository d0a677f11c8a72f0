// FaultVfs: an SQLite VFS for tests that wraps the default one and fails the
// calls a test programs, the way a full disk, a failing disk or a refused lock
// would (on the model of SQLite's own test VFS).
//
// It is registered under kFaultVfsName (never as the default), so only the
// connections that name it fail: "Test VFS=test-fault" in a connection string,
// "MainTestVFS=test-fault" in HelmsorS.ini. The library loaded by a test uses
// the same SQLite, so the faults reach its runs too. One fault is armed at a
// time; counting starts when it is armed.
#pragma once

#include <string>

namespace helmsor::test {

inline constexpr const char* kFaultVfsName = "test-fault";

enum class FaultOp {
  Write,  // xWrite: SQLITE_IOERR_WRITE, as a full disk
  Sync,   // xSync: SQLITE_IOERR_FSYNC
  // A lock that gives write access: a RESERVED or stronger file lock, or the
  // write lock of a WAL: SQLITE_IOERR_LOCK
  Lock,
  // xOpen: SQLITE_CANTOPEN with the system error EACCES, as a file the
  // process may not read (which the superuser always may)
  Open,
};

struct Fault {
  FaultOp op = FaultOp::Write;
  // The calls on files whose name ends with this ("" every file), e.g.
  // "COMP.db-wal"; a lock is taken on the database file itself.
  std::string fileSuffix;
  int skip = 0;   // matching calls that pass before the first failure
  int times = 1;  // failures then; -1 fails every matching call from then on
};

// Registers the VFS (once); a connection may name it before any fault is armed.
void RegisterFaultVfs();
// Arm replaces the armed fault (registering the VFS first).
void ArmFault(const Fault& fault);
void DisarmFault();
// Matching calls seen and failed since the fault was armed.
int FaultCalls();
int FaultFailures();

// Arms a fault for one scope.
class ScopedFault {
 public:
  explicit ScopedFault(const Fault& fault) { ArmFault(fault); }
  ~ScopedFault() { DisarmFault(); }
  ScopedFault(const ScopedFault&) = delete;
  ScopedFault& operator=(const ScopedFault&) = delete;
};

}  // namespace helmsor::test
