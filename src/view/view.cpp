#include "view/view.h"

#include <filesystem>
#include <iterator>
#include <memory>

#include "common/failure_message.h"
#include "platform/failure.h"
#include "platform/read_any.h"
#include "view/display_text.h"
#include "view/html_page.h"
#include "view/terminal_text.h"
#include "view/view_command_line.h"

namespace tally {
namespace {

constexpr std::string_view kProgram = "tallyday-view: ";

// The display file, whatever kind of file it is, or standard input for "-". A read error of
// standard input shows as its end: the stream's buffer tells the two apart no more than that.
std::string ReadDisplayFile(platform::Files& files, const std::string& path, std::istream* in) {
  if (path != kStandardInputName) return platform::ReadAnyFile(files, path);
  if (in == nullptr) return {};
  return std::string(std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>());
}

std::string Render(const ViewOptions& options, std::string_view cp437, bool toTerminal) {
  const CodeSet codes = options.codes.value_or(DetectCodeSet(cp437));
  const std::vector<DisplayPiece> pieces = TranslateDisplay(cp437, codes);
  if (options.format == ViewFormat::Html) {
    const std::string name = options.inputPath == kStandardInputName
                                 ? std::string("standard input")
                                 : std::filesystem::path(options.inputPath).filename().string();
    return RenderHtmlPage(pieces, name);
  }
  const bool ansi = toTerminal || options.colors == ColorChoice::Always;
  return RenderTerminalText(pieces, ansi ? TerminalStyle::Ansi : TerminalStyle::Plain);
}

}  // namespace

int RunView(const std::vector<std::string>& args, platform::Files& files, ViewStreams streams) {
  const ViewCommand command = ParseViewCommandLine(args);
  if (command.action == ViewAction::Help) {
    streams.out << kViewUsage;
    return 0;
  }
  if (command.action == ViewAction::UsageError) {
    streams.err << kProgram << command.error << "\n" << kViewUsage;
    return kViewUsageStatus;
  }
  const ViewOptions& options = command.options;
  const bool toFile = !options.outputPath.empty();
  // The one place a failure of this program is caught: it names the file and ends the run.
  FileStage stage = FileStage::Read;
  const std::string* path = &options.inputPath;
  try {
    const std::string cp437 = ReadDisplayFile(files, options.inputPath, streams.in);
    const std::string rendered = Render(options, cp437, !toFile && streams.outIsTerminal);
    if (!toFile) {
      streams.out << rendered << std::flush;
      return 0;
    }
    stage = FileStage::Write;
    path = &options.outputPath;
    platform::WriteWholeFile(files, options.outputPath, rendered);
    return 0;
  } catch (const platform::Failure& failure) {
    streams.err << FailureMessage(kProgram, stage, *path, failure.code()) << "\n";
    return kViewUsageStatus;
  }
}

}  // namespace tally
