#include "view/view.h"

#include <filesystem>
#include <memory>

#include "platform/failure.h"
#include "view/display_text.h"
#include "view/html_page.h"
#include "view/terminal_text.h"
#include "view/view_command_line.h"

namespace tally {
namespace {

constexpr std::string_view kProgram = "tallyday-view: ";

std::string ReadWholeFile(platform::Files& files, const std::string& path) {
  const std::unique_ptr<platform::File> file = files.Open(path, platform::OpenMode::ReadShared);
  return platform::ReadStart(*file, static_cast<std::size_t>(file->Size()));
}

void WriteWholeFile(platform::Files& files, const std::string& path, std::string_view bytes) {
  const std::unique_ptr<platform::Replacement> file = files.OpenReplacement(path);
  file->Write(bytes);
  file->Flush();
  file->Commit();
  file->FlushFolder();
}

std::string Render(const ViewOptions& options, std::string_view cp437, bool toTerminal) {
  const CodeSet codes = options.codes.value_or(DetectCodeSet(cp437));
  const std::vector<DisplayPiece> pieces = TranslateDisplay(cp437, codes);
  if (options.format == ViewFormat::Html) {
    return RenderHtmlPage(pieces, std::filesystem::path(options.inputPath).filename().string());
  }
  const bool ansi = toTerminal || options.colors == ColorChoice::Always;
  return RenderTerminalText(pieces, ansi ? TerminalStyle::Ansi : TerminalStyle::Plain);
}

std::string FailureMessage(int code, const std::string& path, std::string_view doing) {
  // The path is named here already: the code's own text, without the run's ":  " and path.
  return std::string(kProgram) + "cannot " + std::string(doing) + " " + path + ": " +
         platform::CodeMessage(code, path);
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
  std::string_view doing = "read";
  const std::string* path = &options.inputPath;
  try {
    const std::string cp437 = ReadWholeFile(files, options.inputPath);
    const std::string rendered = Render(options, cp437, !toFile && streams.outIsTerminal);
    if (!toFile) {
      streams.out << rendered << std::flush;
      return 0;
    }
    doing = "write";
    path = &options.outputPath;
    WriteWholeFile(files, options.outputPath, rendered);
    return 0;
  } catch (const platform::Failure& failure) {
    streams.err << FailureMessage(failure.code(), *path, doing) << "\n";
    return kViewUsageStatus;
  }
}

}  // namespace tally
