#include "common/failure_message.h"

#include "platform/failure.h"

namespace tally {

std::string FailureMessage(std::string_view program, FileStage stage, const std::string& path,
                           int code) {
  // The path is named here already: the code's own text, without the run's ":  " and path.
  return std::string(program) + (stage == FileStage::Read ? "cannot read " : "cannot write ") +
         path + ": " + platform::CodeMessage(code, path);
}

}  // namespace tally
