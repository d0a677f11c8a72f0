// The text of "btsvr help params": every shape of the parameter file with
// what it selects, one worked example each (on the demo installation's data).
#include "JsonParams.h"

namespace btsvr {

// The pointer refers to a string literal, which lives as long as the program, so callers must not
// free it. No code ties these words to the readers: the key list repeats the order of kKeys in
// JsonParams.cpp, and the rules for the positional job and "mode" repeat the checks of
// PositionalJob. A key, shape or refusal changed there has to be changed here by hand, or the help
// will describe files that the reader refuses.
const char* ParamsHelpText() {
  // In a raw literal quotes and line breaks stand as typed, so the JSON samples can be copied from
  // the output unchanged. The literal ends at the first closing parenthesis directly followed by a
  // double quote, so that pair must not occur inside the text; put a space or a word between them.
  // The last sample shows the rule for "mode": element 1 of its job is null, which leaves room for
  // "delete", whereas a text already standing there would be refused.
  return R"(The parameter file of "btsvr run --params FILE"

A JSON object (or the plain six-element array [queue, company, user, job,
connection, logName]):

  {"queue": "Q001", "company": "DEMO", "user": "DS", "connection": "DEMO",
   "logName": "0001",
   "job": {"cancel": "void", "source": "NR",
           "journalType": {"all": true},
           "journalNumber": {"range": ["20240500001", "20240500010"]},
           "created": {"all": true},
           "creator": {"eq": "DS"}}}

The voucher job object (every field but "log" must be given):
  cancel         "void" sets the vouchers void; "delete" deletes them and their lines
  source         "all", "NR", "NP", "81/82", "84/85", "86/87", "88" (or 0 to 6)
  journalType    condition on the journal type (a list column)
  journalNumber  condition on the journal number (a range column)
  created        condition on the creation time, 17 digits YYYYMMDDhhmmssmmm (a range column)
  creator        condition on the creator's user id (a list column)
  log            "Y" (default) writes the HTML run log, "N" does not

Conditions (values are texts and compared as texts):
  {"all": true}                          no filter: every value
      "journalType": {"all": true}       every journal type
  {"eq": X}                              exactly X
      "journalNumber": {"eq": "20240500005"}   that journal only
  {"list": [X, ...]}                     any of the values (none may be empty)
      "journalType": {"list": ["NR01", "NP01"]}   journals of type NR01 or NP01
  {"range": [LOW, HIGH]}                 LOW to HIGH, both included (range columns)
      "journalNumber": {"range": ["20240500001", "20240500010"]}   the first ten
  {"from": X}                            X and every later value (range columns)
      "created": {"from": "20240601"}    created on 1 June 2024 or later
  {"to": X}                              up to X, and rows without a value (range columns)
      "journalNumber": {"to": "20240500003"}   the first three, and any without a number

Refused, with what to write instead: a plain value, a plain array, a number,
null or a missing field in a condition; an empty list or an empty value in a
list; a range with two open ends; a range on a list column.

The positional form: "job" may instead be the job's own array, handed to the
library as the batch server hands it:
  ["VCHX12", cancel mode, source type, journal type, journal number,
   creation time, creator, log switch "Y"/"N", ""]
There a plain value keeps the batch server's meaning (a single value on a
range column is a lower bound: "0005" selects 0005 and every later number),
the condition objects above may stand in any element, {"null": true} is a
null value and {"array": [...]} an array the job reads by position; a plain
array, an empty list and a range with two open ends are refused. Beside it,
"mode": "void" or "delete" gives the cancel mode (element 1 left "" or null):
  {"queue": "Q001", "company": "DEMO", "user": "DS", "connection": "DEMO",
   "logName": "0002", "mode": "delete",
   "job": ["VCHX12", null, 0, {"list": ["NR01"]}, {"eq": "20240500001"},
           null, null, "Y", ""]}
)";
}

}  // namespace btsvr
