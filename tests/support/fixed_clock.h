#pragma once
// A clock that always tells the same moment.

#include "platform/clock.h"

namespace tally::test {

class FixedClock final : public platform::Clock {
 public:
  explicit FixedClock(platform::LocalTime time) : time_(time) {}
  platform::LocalTime Now() override { return time_; }
  void Set(platform::LocalTime time) { time_ = time; }

 private:
  platform::LocalTime time_;
};

// 22 December 2026, a Tuesday, at 14:32:05.
inline platform::LocalTime Dec22() {
  return {2026, 12, 22, 14, 32, 5};
}

}  // namespace tally::test
