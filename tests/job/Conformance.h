// The conformance suite of the voucher cancellation: every case runs on a
// fresh installation of each product in Backends(), through the real library.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Installation.h"
#include "JobRunner.h"
#include "Sample.h"

namespace helmsor::test {

class Conformance : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    std::string why = GetParam().unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    inst = GetParam().make();
  }

  Outcome Run(const JobArgs& a, const std::string& logName = "0001") {
    return RunJob(*inst, JobParams(a), logName);
  }
  void ExpectState(const Doc& d, const DocState& want) {
    EXPECT_EQ(Describe(StateOf(*inst, d)), Describe(want)) << d.journalType << "-" << d.journalNo;
  }

  std::unique_ptr<Installation> inst;
};

// The cases of a run killed in the middle, on every journal of every product.
class KilledRun : public Conformance {};

// A doc of one source type; journal number and voucher number are the same.
inline Doc D(const std::string& journalType, const std::string& no, const std::string& source = "NR") {
  Doc d;
  d.journalType = journalType;
  d.journalNo = no;
  d.source = source;
  return d;
}

}  // namespace helmsor::test
