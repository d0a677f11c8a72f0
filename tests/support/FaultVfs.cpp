// Every file of the VFS is a FaultFile holding the default VFS's file right
// behind it; each method forwards to that file after asking whether to fail.
// Version 2 methods (shared memory for WAL, no memory mapping).
#include "support/FaultVfs.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace helmsor::test {

namespace {

// Wraps SQLite's default VFS in a second one whose open, write, sync and lock calls can be made to
// fail. RegisterFaultVfs fills the method table once; a file opened through it carries kMethods,
// which consult ShouldFail for those operations and pass the rest straight to the real file. One
// fault is armed at a time, in g_state, which its mutex guards because connections may run on
// several threads. ArmFault restarts the counters, and they stay readable after DisarmFault.
struct State {
  std::mutex mu;
  bool armed = false;
  Fault fault;
  // calls counts the matching calls while armed, those let through included; failures counts only
  // those made to fail.
  int calls = 0, failures = 0;
} g_state;

// Decides and counts under one lock, so concurrent calls get distinct numbers. With skip 2 and
// times 1, calls 0 and 1 pass, call 2 fails, and from call 3 on failures has reached 1 and they
// pass again. A negative times sets no limit.
bool ShouldFail(FaultOp op, const char* file) {
  std::lock_guard<std::mutex> lock(g_state.mu);
  const Fault& f = g_state.fault;
  if (!g_state.armed || op != f.op) return false;
  // A file without a name is matched as an empty one, so only an empty suffix reaches it.
  std::string name = file ? file : "";
  if (!name.ends_with(f.fileSuffix)) return false;
  int n = g_state.calls++;
  if (n < f.skip || (f.times >= 0 && g_state.failures >= f.times)) return false;
  ++g_state.failures;
  return true;
}

struct FaultFile {
  // Must stay the first member: SQLite hands back a sqlite3_file*, and the casts in Real and Name
  // rely on both having the same address.
  sqlite3_file base;
  // Points just behind this struct, into the same block, which SQLite allocates.
  sqlite3_file* real;
  const char* name;  // valid until xClose (SQLite's promise); null for some temporary files
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }
const char* Name(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->name; }

// There is nothing to free, since SQLite owns the memory of both file objects.
int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) { return Real(f)->pMethods->xRead(Real(f), buf, n, off); }
int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
  // Returned before the real write, so none of the data reaches the file.
  if (ShouldFail(FaultOp::Write, Name(f))) return SQLITE_IOERR_WRITE;
  return Real(f)->pMethods->xWrite(Real(f), buf, n, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) {
  if (ShouldFail(FaultOp::Sync, Name(f))) return SQLITE_IOERR_FSYNC;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) {
  // Shared locks, which readers take, are neither failed nor counted: the level is tested before
  // ShouldFail can count the call.
  if (level >= SQLITE_LOCK_RESERVED && ShouldFail(FaultOp::Lock, Name(f))) return SQLITE_IOERR_LOCK;
  return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReserved(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int Characteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, p);
}
// Slot 0 of a WAL's locks is its write lock.
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  // Releasing the slot carries the unlock flag instead, so it passes uncounted.
  if (offset == 0 && flags == (SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE) && ShouldFail(FaultOp::Lock, Name(f)))
    return SQLITE_IOERR_LOCK;
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }

// The order is that of sqlite3_io_methods. Version 2 tells SQLite not to use the last two entries,
// the memory-mapping methods.
const sqlite3_io_methods kMethods = {
    2,        Close,       Read,           Write,           Truncate, Sync,       FileSize,
    Lock,     Unlock,      CheckReserved,  FileControl,     SectorSize, Characteristics,
    ShmMap,   ShmLock,     ShmBarrier,     ShmUnmap,        nullptr,  nullptr,
};

// Set before g_vfs is registered, so the methods below can use it unchecked.
sqlite3_vfs* g_real = nullptr;

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* ff = reinterpret_cast<FaultFile*>(file);
  // The real file's space starts right after this struct; szOsFile asks SQLite for enough room for
  // both.
  ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
  ff->name = name;
  // Null tells SQLite that there is nothing to close, so it must be set before the early return.
  ff->base.pMethods = nullptr;
  if (ShouldFail(FaultOp::Open, name)) {
    errno = EACCES;  // what the engine's system error reads
    return SQLITE_CANTOPEN;
  }
  int rc = g_real->xOpen(g_real, name, ff->real, flags, outFlags);
  // A file the default VFS did not open must not be closed through us.
  if (ff->real->pMethods != nullptr) ff->base.pMethods = &kMethods;
  return rc;
}

// This and the methods after it pass g_real in place of the pointer they get, since the default
// VFS expects its own object.
int Delete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_real->xFullPathname(g_real, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void DlError(sqlite3_vfs*, int n, char* msg) { g_real->xDlError(g_real, n, msg); }
void (*DlSym(sqlite3_vfs*, void* lib, const char* sym))(void) { return g_real->xDlSym(g_real, lib, sym); }
void DlClose(sqlite3_vfs*, void* lib) { g_real->xDlClose(g_real, lib); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int Sleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int CurrentTime(sqlite3_vfs*, double* now) { return g_real->xCurrentTime(g_real, now); }
int GetLastError(sqlite3_vfs*, int n, char* msg) { return g_real->xGetLastError(g_real, n, msg); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) { return g_real->xCurrentTimeInt64(g_real, now); }

sqlite3_vfs g_vfs;

}  // namespace

void RegisterFaultVfs() {
  static std::once_flag once;
  // If the function throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    g_real = sqlite3_vfs_find(nullptr);
    // xCurrentTimeInt64, forwarded below, exists only from version 2 on.
    if (g_real == nullptr || g_real->iVersion < 2) throw std::runtime_error("no default SQLite VFS to wrap");
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2;
    // With 64-bit pointers FaultFile takes 24 bytes, so the real file begins at byte 24 of the
    // block.
    g_vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = kFaultVfsName;
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // The 0 keeps the default VFS as it is: only connections that name this one use it. SQLite
    // keeps the pointer, hence the static object.
    if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK) throw std::runtime_error("cannot register the fault VFS");
  });
}

void ArmFault(const Fault& fault) {
  // Registers on demand, so a test may arm a fault before it opens any connection.
  RegisterFaultVfs();
  std::lock_guard<std::mutex> lock(g_state.mu);
  g_state.fault = fault;
  g_state.calls = g_state.failures = 0;
  g_state.armed = true;
}

void DisarmFault() {
  std::lock_guard<std::mutex> lock(g_state.mu);
  // Leaves the counters alone, so a test can read them afterwards.
  g_state.armed = false;
}

int FaultCalls() {
  std::lock_guard<std::mutex> lock(g_state.mu);
  return g_state.calls;
}

int FaultFailures() {
  std::lock_guard<std::mutex> lock(g_state.mu);
  return g_state.failures;
}

}  // namespace helmsor::test
