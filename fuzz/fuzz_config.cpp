// TALLYDAY.CFG from any bytes: fifteen lines without their line ends and NUL bytes, read back the
// same from CR LF lines, or a file too short, which is input past the end (62) and nothing else.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/config.h"
#include "fuzz_support.h"
#include "platform/failure.h"

namespace {

std::string Joined(const tally::Config& c) {
  std::string text;
  for (const std::string* field :
       {&c.title, &c.boardType, &c.bulletinPath, &c.userFilePath, &c.titleColor, &c.frameColor,
        &c.nameColor, &c.fromColor, &c.timeOrBaudColor, &c.callsColor, &c.minutesColor,
        &c.messagesColor, &c.uploadsColor, &c.downloadsColor, &c.statColor}) {
    FUZZ_CHECK(field->find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    text += *field + "\r\n";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tally::Config config;
  try {
    config = tally::ParseConfig(bytes);
  } catch (const tally::platform::Failure& failure) {
    tally::fuzz::ExpectCode(failure.code(), {tally::platform::kInputPastEnd});
    return 0;
  }
  const std::string again = Joined(config);
  FUZZ_CHECK(Joined(tally::ParseConfig(again)) == again);
  FUZZ_CHECK(again.size() <= size + 30);  // each field is a piece of the input
  tally::IsWildcat(config);
  return 0;
}
