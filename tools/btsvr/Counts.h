// The names of a run's counts, in one place: the sentence, --json, the
// results file's summary line and the help text use these.
#pragma once

namespace btsvr {

struct CountName {
  const char* words;    // in the sentence: "rolled back"
  const char* json;     // key of --json: "rolledBack"
  const char* results;  // key of the results file's summary: "rolled_back"
  const char* meaning;  // for the help text
};

inline constexpr CountName kCountNames[] = {
    {"selected", "selected", "selected", "rows the selection returned"},
    {"committed", "committed", "committed", "committed (in a dry run: would commit)"},
    {"rolled back", "rolledBack", "rolled_back", "rolled back after a failure, or whose transaction could not begin"},
    {"in doubt", "inDoubt", "in_doubt", "whose commit was sent but whose answer was lost"},
    {"skipped", "skipped", "skipped", "left alone on purpose (a blank key, handled meanwhile by another run)"},
    {"failed before", "failedBefore", "failed_before", "whose preparation (BeforeOneBatch) failed"},
    {"not reached", "notReached", "not_reached",
     "the run never reached; why in notReachedReason: stopped, connection lost, record lost"},
};

}  // namespace btsvr
