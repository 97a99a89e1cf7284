#pragma once
// Today's date in words, as the bulletin shows it under the title: "Sunday, May 1st, 1994".

#include <string>

#include "platform/clock.h"

namespace tally {

std::string BuildDateLine(const platform::LocalTime& today);

}  // namespace tally
