#pragma once
// The line that tallyday-view and tallyday-report write on standard error when a file fails them:
// "tallyday-report: cannot read /srv/bbs/TALLYDAY.CFG: File ... not found".

#include <string>
#include <string_view>

namespace tally {

// What a tool was doing with the file when it failed.
enum class FileStage { Read, Write };

// `program` is the tool's prefix ("tallyday-view: "), `code` the failure's error code: its own
// text, which names `path` where it names a file.
std::string FailureMessage(std::string_view program, FileStage stage, const std::string& path,
                           int code);

}  // namespace tally
