#pragma once
// The code a step fails with, for tests that expect a failure or none: a step either does what it
// says or throws platform::Failure carrying one of the program's error codes. Any other exception
// passes through, so the test fails on it.

#include "platform/failure.h"

namespace tally::test {

// The code of the Failure that `step` throws; 0 when it throws none.
template <typename Step>
int FailureCode(Step&& step) {
  try {
    step();
  } catch (const platform::Failure& failure) {
    return failure.code();
  }
  return 0;
}

}  // namespace tally::test
