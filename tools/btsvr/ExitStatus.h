// btsvr's exit statuses, in one place: the commands return them and the help
// text lists them from here. Above 63 they follow sysexits(3).
#pragma once

namespace btsvr {

enum Exit : int {
  kExitOk = 0,            // the run finished and recorded only its closing summary, no rollbacks
  kExitErrors = 1,        // the run recorded errors
  kExitRollbacks = 2,     // at least one selected row was left undone
  kExitRaised = 3,        // Execute raised an exception
  kExitStopped = 4,       // a stop request (SIGINT, SIGTERM) ended the run before its last row
  kExitNothingToDo = 5,   // the run selected nothing: no record matched the parameters
  kExitUsage = 64,        // EX_USAGE: bad command line
  kExitBadParams = 65,    // EX_DATAERR: the parameter file is malformed or refused
  kExitNoInput = 66,      // EX_NOINPUT: the parameter file (or standard input) cannot be read
  kExitUnavailable = 69,  // EX_UNAVAILABLE: a database cannot be reached
  // The library is a file the system cannot open or use: EX_OSFILE. Not 67,
  // which sysexits gives to an unknown user.
  kExitNoLibrary = 72,    // EX_OSFILE: the library cannot be loaded or lacks GetSvrController
  kExitCantCreate = 73,   // EX_CANTCREAT: no record can be kept (the run did nothing); install refused
  kExitRecordLost = 74,   // EX_IOERR: the record could not be written mid-run; the run stopped
  kExitConfig = 78,       // EX_CONFIG: the installation's configuration is missing or wrong
};

struct ExitLine {
  int status;
  const char* meaning;
};

inline constexpr ExitLine kExitLines[] = {
    {kExitOk,
     "the run finished and recorded only its closing summary; every selected row was committed or skipped on "
     "purpose"},
    {kExitErrors,
     "the run recorded errors (a set-up fault, a log that could not be written, ...), or its summary carries a "
     "note that the user-defined-field step failed"},
    {kExitRollbacks,
     "at least one selected row was left undone: rolled back (also when its transaction could not begin), failed "
     "before (its BeforeOneBatch failed) or in doubt (its commit's answer was lost and the database could not tell)"},
    {kExitRaised, "Execute raised an exception"},
    {kExitStopped, "a stop request (SIGINT, SIGTERM) ended the run before its last row"},
    {kExitNothingToDo, "nothing to do: no record matched the parameters"},
    {kExitUsage, "bad usage"},
    {kExitBadParams, "the parameter file is malformed or a selection in it is refused"},
    {kExitNoInput, "the parameter file or standard input cannot be read"},
    {kExitUnavailable,
     "a database of the installation cannot be reached: the run could not connect (no row was handled), or lost "
     "the connection and could not connect again (the rows after it not reached)"},
    {kExitNoLibrary, "the library cannot be loaded or lacks GetSvrController"},
    {kExitCantCreate,
     "run: no record can be kept (no results file can be created beside the log or in the private fallback "
     "folder, or the log name is refused), so nothing was done; install: refused (the tables exist) or could not "
     "create the tables"},
    {kExitRecordLost,
     "the results file could not be written in the middle of the run (disk full, I/O error): the run stopped "
     "after the unit in hand, the rest are not reached (record lost); the record goes on in the fallback folder"},
    {kExitConfig, "the installation's configuration is missing or wrong (registry, HelmsorS.ini)"},
};

}  // namespace btsvr
