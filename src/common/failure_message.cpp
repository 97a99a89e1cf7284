#include "common/failure_message.h"

#include "platform/failure.h"

namespace tally {

std::string FailureMessage(std::string_view program, FileStage stage, const std::string& path,
                           int code) {
  std::string message = platform::ErrorMessage(code, path);
  if (message.empty()) message = "error " + std::to_string(code);
  return std::string(program) + (stage == FileStage::Read ? "cannot read " : "cannot write ") +
         path + ": " + message;
}

}  // namespace tally
