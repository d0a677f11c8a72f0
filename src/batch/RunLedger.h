// RunLedger: what the framework keeps of one run beyond the data module's
// classic fields: what the host asked of the run (its options, stop request
// and observer), the tallies of the units, the reports that wait for the
// commit of their group, the open group of vouchers, the results file and the
// outcome handed to the host.
//
// A data module holds one ledger and replaces it with a fresh one when a run
// begins, so nothing of a run reaches the next. The ledger touches no
// database: the module runs the units and tells the ledger how each ended;
// the ledger decides when a report is final (at once, or at the commit of the
// open group), when a unit joins a group, and what the host hears.
//
// Owns the results file and the locks on the record's names while the run
// writes them; closing the ledger releases both. A results-file line that
// cannot be written is handed to the module's record-loss handler, which may
// give the ledger a file to go on in (the line is written there again).
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "batch/ResultsFile.h"
#include "helmsor/HostHooks.h"

namespace helmsor {

// How one unit of work (a selected row) ended.
// InDoubt: its commit was sent, the answer was lost with the connection, and
// the database could not be asked (or could not tell) whether it took effect.
enum class UnitOutcome { Committed, WouldCommit, RolledBack, InDoubt, Skipped, FailedBefore };

class RunLedger {
 public:
  // Told why when a results line cannot be written; the results file is
  // still the ledger's (the handler may replace it).
  using RecordLoss = std::function<void(const std::string& why)>;

  RunLedger() = default;
  // A run with the host's options, stop request and observer (hooks or any
  // member null: the defaults). Without a handler a results file that
  // cannot be written is closed and the rest of the record goes unwritten.
  RunLedger(const HostHooks* hooks, std::string runId, RecordLoss lose = {});

  // --- what the host asked
  const RunOptions& Options() const { return options_; }
  // Selects and describes the rows; changes nothing, writes no log and no
  // results file.
  bool Preview() const { return options_.preview; }
  // Every unit rolled back where it would have committed.
  bool DryRun() const { return options_.dryRun; }
  // What follows from them: a preview keeps no record (no HTML log, no
  // results file); neither a preview nor a dry run changes the data, the
  // user-defined fields neither; a dry run's units roll back.
  bool KeepsRecord() const { return !options_.preview; }
  bool ChangesData() const { return !options_.preview && !options_.dryRun; }
  bool CommitsUnits() const { return !options_.dryRun; }
  bool StopRequested() const { return stopRequest_ != nullptr && stopRequest_->load(); }
  RunObserver* Observer() const { return observer_; }
  const std::string& RunId() const { return runId_; }
  // The results file or the host want every unit described.
  bool WantsUnits() const { return results || observer_ != nullptr; }

  // --- grouped commits
  // Vouchers per database transaction: the host's when it gave one, else the
  // configuration's setting (at least 1).
  void SetCommitInterval(int32_t setting);
  int32_t CommitInterval() const { return commitInterval_; }
  // Whether the unit in hand joins the open group: inside the walk, with an
  // interval above 1, on a product with savepoints, not while a lost group
  // is redone, and never in a dry run (each unit there rolls back alone).
  bool Grouping(bool productHasSavepoints) const {
    return commitInterval_ > 1 && walking && !redoing && !options_.dryRun && productHasSavepoints;
  }
  bool GroupOpen() const { return group_.open; }
  // The group is to be committed (or, lost, redone) before the next row.
  bool GroupDue() const {
    return group_.lost || (group_.open && group_.rows.size() >= static_cast<size_t>(commitInterval_));
  }
  bool GroupPending() const { return group_.open || group_.lost; }
  // Its transaction began; the log lines from logMark on are its vouchers'.
  void OpenGroup(int logMark);
  // The unit in hand joins it: qryMain's row recNo, the walk's row rowNo.
  void AddToGroup(int64_t recNo) { group_.rows.emplace_back(recNo, rowNo); }
  // The row in hand, reported while a group is open, is the group's (once).
  void JoinGroup(int64_t recNo) {
    if (group_.open && (group_.rows.empty() || group_.rows.back().second != rowNo)) AddToGroup(recNo);
  }
  // The database rolled the group back as a whole.
  void LoseGroup(const std::string& reason);
  // The group is durable: its held reports become final (see Flush).
  void GroupCommitted();
  // What a lost group leaves to redo: its vouchers' rows, the log mark and
  // why. Its held reports are dropped; nothing of it was durable.
  struct LostGroup {
    std::vector<std::pair<int64_t, int64_t>> rows;  // qryMain's row, the walk's row number
    int logMark = 0;
    std::string reason;
  };
  bool GroupLost() const { return group_.lost; }
  LostGroup TakeLostGroup();
  // The group's commit was sent and its answer lost: the group is no longer
  // open; what the database holds of it is still to be found.
  void CloseGroup() { group_.open = false; }
  // A voucher's row: qryMain's row number and the walk's.
  using GroupRow = std::pair<int64_t, int64_t>;
  // The rows (qryMain's, the walk's) of the group's vouchers held as committed.
  std::vector<GroupRow> HeldCommits() const;
  // The held commits become in doubt, with the reason; returns them, in the
  // order held, each with its row and its "Commit !!" line in the log.
  struct DoubtedCommit {
    GroupRow row;
    int logLine = -1;  // none: the commit was not counted, or the log not kept
  };
  std::vector<DoubtedCommit> HeldCommitsInDoubt(const std::string& reason);
  // Hands back the storage of a redone group's rows for the next group.
  void KeepGroupStorage(std::vector<std::pair<int64_t, int64_t>> rows) {
    rows.clear();
    group_.rows.swap(rows);
  }
  // The walk ends with a group open or lost: nothing of it is reported.
  void AbandonGroup();

  // --- units
  // Holds a unit's report; returns the report to fill when described (null
  // otherwise): it may hold an earlier unit's texts, whose storage it reuses,
  // so every field is to be set. Settle makes the held reports final unless
  // a group is open.
  UnitReport* Hold(UnitOutcome outcome, bool counted, bool described);
  // The log line that reports the last held unit committed: a group's commit
  // left in doubt takes it back (HeldCommitsInDoubt).
  void HeldLogLine(int line) { pending_[held_ - 1].logLine = line; }
  // Tallies the held reports, writes their results-file lines and tells the
  // observer.
  void Flush();
  void Settle() {
    if (!group_.open) Flush();
  }
  size_t Held() const { return held_; }

  // --- closing
  struct Closing {
    bool closed = false;           // the run reached its closing step
    std::exception_ptr failure;    // the exception that leaves the run
    std::string resultCode, resultMessage;
    bool summaryRecorded = false;  // the closing summary is one of the result's texts
  };
  // Fills the outcome, writes the results file's summary line (on standard
  // error when no file takes it after the record was lost), closes the file,
  // tells the host and releases the locks on the record's names.
  const RunOutcome& Close(const Closing& c);
  const RunOutcome& Outcome() const { return outcome_; }

  // --- the run's state the module's steps keep, in the order of a run
  int32_t commits = 0;    // the classic tallies (TdmBatch's FCommitCount and
  int32_t rollbacks = 0;  // FRollbackCount refer to these)
  int64_t skipped = 0;        // rows left alone on purpose
  int64_t failedBefore = 0;   // rows whose preparation failed before their unit ran
  int64_t inDoubt = 0;        // units whose commit's answer was lost (BatchConnection.cpp)
  int64_t selected = 0;       // rows the selection returned
  int64_t rowNo = 0;          // the row in hand, from 1
  int64_t rowsDone = 0;       // rows the loop finished
  bool stopped = false;       // a stop request ended the walk
  bool noRows = false;        // the selection returned none
  // The connection was lost and could not be made again: the row loop ends.
  bool connectionLost = false;
  // Why a database of the run cannot be reached (the result's first text
  // when the set-up cannot connect); empty while every one can.
  std::string unreachable;
  bool walking = false;       // inside the walk, where vouchers may be grouped
  bool redoing = false;       // a lost group's vouchers are done one by one
  bool unitReported = false;  // the row in hand has reported its unit
  int32_t errors = 0;         // texts recorded in the result since the run began
  std::string skipReason;     // why the job asked to leave the unit in hand alone
  std::string summaryNote;    // the note after the closing summary
  std::string logFile;        // the HTML log saved by this run
  std::string logSaveError;   // why it could not be saved
  std::unique_ptr<TResultsFile> results;
  bool resultsTried = false;  // the run tried to open its results file
  std::string resultsError;   // why the results file is not beside the log
  // The record (BatchRecord.cpp): the locks on its log name and on the
  // asked-for results file, the folder and name its files take, why it
  // could not be kept (the run does no work) or was lost mid-run (the run
  // stops), and how it differs from the name.
  std::unique_ptr<FileLock> logLock, resultsLock;
  std::string recordBase;
  std::string noRecord;
  std::string recordLost;
  std::string recordNote;
  // The keys of the unit being reported; kept so their storage serves every
  // unit of the run.
  std::vector<std::pair<std::string, std::string>> unitKeys;

 private:
  RunOptions options_;
  const std::atomic<bool>* stopRequest_ = nullptr;
  RunObserver* observer_ = nullptr;
  std::string runId_;
  RecordLoss lose_;
  // Runs write on the results file; when it raises, runs keep, asks the
  // handler for another file and runs again there.
  template <class Write, class Again, class Keep = void (*)()>
  void WriteRecord(Write write, Again again, Keep keep = [] {});
  int32_t commitInterval_ = 1;
  struct PendingReport {
    UnitOutcome outcome;
    bool counted = true;
    bool hasUnit = false;  // unit is filled for the results file and the observer
    int logLine = -1;      // its "Commit !!" line in the log, when held in a group
    UnitReport unit;
  };
  // The held reports are pending_[0, held_); the ones after keep their
  // storage (key texts and all) for the next units, so a unit reported
  // allocates nothing once the run has warmed up.
  std::vector<PendingReport> pending_;
  size_t held_ = 0;
  // The open group of vouchers (one database transaction).
  struct Group {
    bool open = false;   // its transaction is open
    bool lost = false;   // the database rolled it back as a whole
    std::string reason;  // why, for the log
    int logMark = 0;     // the log lines from here on are its vouchers'
    std::vector<std::pair<int64_t, int64_t>> rows;
  } group_;
  RunOutcome outcome_;
};

}  // namespace helmsor
