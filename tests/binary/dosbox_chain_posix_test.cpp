// The board inside a real emulator, from call to bulletin: a sample board's folders mounted as
// drive C: of DOSBox, the shipped logoff-batch line of the signal-file way run by DOS after a
// call, the node's service played on the host with the shipped units' own command lines, and the
// new bulletin read back by DOS in the same, still running session. Two DOSBox nodes end their
// calls at the same moment. Needs DOSBox (the Debian package dosbox), which runs here without a
// display or sound; with CI set in the environment a missing dosbox fails the tests.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "binary/sample_board.h"
#include "binary/systemd_units.h"
#include "daily/caller_record.h"
#include "support/temp_dir.h"

namespace tally {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kExamples = fs::path(TALLYDAY_SOURCE_DIR) / "examples";
// How long the host waits for each step of a DOS session: DOSBox starting and its batch writing
// a file, or the batch ending. A session takes about a second.
constexpr auto kPatience = std::chrono::seconds(20);

// The dosbox program that PATH leads to, or nothing.
std::string FindDosBox() {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const fs::path candidate = fs::path(folders.substr(start, end - start)) / "dosbox";
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

// `lines` as a DOS batch file holds them, each ending in CR LF.
std::string DosText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Whether every line of `text` ends in CR LF, as DOS reads a batch file.
bool HasDosLineEnds(std::string_view text) {
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string_view::npos; ++at) {
    if (at == 0 || text[at - 1] != '\r') return false;
  }
  return text.ends_with("\r\n");
}

// The test's own batch, on drive D:: waits until the file that its argument names exists on D:.
// DOSBox keeps its own list of a mounted folder's names, so each round reads D:'s folder afresh
// with RESCAN, which in DOSBox 0.74 clears the current drive's list only: C: stays as the board
// leaves it. DOSBox 0.74 has neither SLEEP nor FOR, and its CHOICE has no time-out; the rounds are
// counted with four nested strings of 25 "x": 390 625 rounds, 28 seconds on the machine where
// this was written, after which it returns with the file still missing. The host decides sooner.
std::string WaitBatch() {
  const std::string full(25, 'x');
  std::vector<std::string> lines = {"@ECHO OFF"};
  for (int level = 1; level <= 4; ++level) {
    const std::string name = "W" + std::to_string(level);
    lines.insert(lines.end(), {"SET " + name + "=", ":ROUND" + std::to_string(level),
                               "SET " + name + "=%" + name + "%x"});
  }
  lines.insert(lines.end(), {"D:", "RESCAN >NUL", "C:", "IF EXIST D:\\%1 GOTO END"});
  for (int level = 4; level >= 1; --level) {
    const std::string name = "W" + std::to_string(level);
    lines.push_back("IF NOT \"%" + name + "%\"==\"" + full + "\" GOTO ROUND" +
                    std::to_string(level));
  }
  lines.insert(lines.end(), {":END", "SET W1=", "SET W2=", "SET W3=", "SET W4="});
  return DosText(lines);
}

// A DOSBox that runs without a window, sound or MIDI, mounts the board's root as C: and the
// test's folder as D: (as a sysop mounts the board: MOUNT in [autoexec]), runs D:\<batch> and
// exits.
std::string DosBoxConfig(const fs::path& board, const fs::path& dos, const std::string& batch) {
  std::string config =
      "[sdl]\nfullscreen=false\noutput=surface\n"
      "[cpu]\ncycles=max\n"
      "[mixer]\nnosound=true\n"
      "[midi]\nmpu401=none\nmididevice=none\n"
      "[sblaster]\nsbtype=none\n"
      "[gus]\ngus=false\n"
      "[speaker]\npcspeaker=false\ntandy=off\n"
      "[autoexec]\n";
  config += "MOUNT C \"" + board.string() + "\"\n";
  config += "MOUNT D \"" + dos.string() + "\"\n";
  config += "C:\nCALL D:\\" + batch + "\nEXIT\n";
  return config;
}

// One DOSBox process, in a process group of its own, with its output in a log file. It is killed
// with its group when it has not ended in time, when the test ends before it, and when the
// test's process dies.
class DosBox {
 public:
  DosBox(const std::string& program, const fs::path& config, const fs::path& home,
         const fs::path& log) {
    std::vector<std::string> words = {program, "-conf", config.string(), "-noconsole"};
    std::vector<std::string> environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                            "HOME=" + home.string()};
    if (const char* path = std::getenv("PATH")) environment.push_back(std::string("PATH=") + path);
    std::vector<char*> argv, envp;
    for (std::string& word : words) argv.push_back(word.data());
    for (std::string& entry : environment) envp.push_back(entry.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const std::string logPath = log.string();
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(126);
      const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (out < 0 || in < 0) _exit(126);
      dup2(in, 0);
      dup2(out, 1);
      dup2(out, 2);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    setpgid(pid_, pid_);
  }
  DosBox(const DosBox&) = delete;
  DosBox& operator=(const DosBox&) = delete;
  ~DosBox() {
    if (!ended_) Kill();
  }

  bool Running() {
    if (ended_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    ended_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
  }

  // Its exit status once it has ended, by `deadline` at the latest; -1 when it was killed then.
  int Finish(Clock::time_point deadline) {
    while (Running()) {
      if (Clock::now() > deadline) {
        Kill();
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
  }

 private:
  void Kill() {
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    ended_ = true;
  }

  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = -1;
};

// Whether `file` appeared, as the path unit waits for it; false once `dosbox` has ended or the
// wait has lasted `kPatience`.
bool AwaitFile(const fs::path& file, DosBox& dosbox) {
  const auto deadline = Clock::now() + kPatience;
  while (!fs::exists(file)) {
    if (!dosbox.Running() || Clock::now() > deadline) return fs::exists(file);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::string Listing(const fs::path& folder) {
  std::string names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names += " " + entry.path().filename().string();
  }
  return names.empty() ? " (nothing)" : names;
}

// TALLYDAY.CFG of a sample board with its bulletin and user file at full host paths.
std::string ConfigWithPaths(const std::string& config, const std::string& bulletin,
                            const std::string& users) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < config.size();) {
    const std::size_t end = std::min(config.find("\r\n", at), config.size());
    lines.push_back(config.substr(at, end - at));
    at = end + 2;
  }
  lines.at(2) = bulletin;
  lines.at(3) = users;
  return DosText(lines);
}

class DosBoxChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dosbox_ = FindDosBox();
    if (dosbox_.empty()) {
      if (std::getenv("CI")) FAIL() << "dosbox is missing (Debian package dosbox)";
      GTEST_SKIP() << "dosbox is missing (Debian package dosbox); CI fails without it";
    }
    fs::create_directories(root_);
    fs::create_directories(dos_);
    test::WriteFile(dos_ / "WAIT.BAT", WaitBatch());
  }

  // Starts a DOSBox session that runs `lines` as D:\<name>.BAT.
  std::unique_ptr<DosBox> Start(const std::string& name, const std::vector<std::string>& lines) {
    test::WriteFile(dos_ / (name + ".BAT"), DosText(lines));
    test::WriteFile(dir_.path() / (name + ".conf"), DosBoxConfig(root_, dos_, name + ".BAT"));
    return std::make_unique<DosBox>(dosbox_, dir_.path() / (name + ".conf"), dir_.path(),
                                    dir_.path() / (name + ".log"));
  }

  // DOSBox's output, without the line that each round of WAIT.BAT adds.
  std::string Log(const std::string& name) const {
    std::string log = dir_.Read(name + ".log");
    const std::string round = "SHELL:Redirect output to NUL\n";
    for (auto at = log.find(round); at != std::string::npos; at = log.find(round, at)) {
      log.erase(at, round.size());
    }
    return log;
  }

  // The shipped logoff-batch file `file` of the signal-file way, which must keep DOS line ends.
  static std::string ShippedLogoffBatch(const std::string& file) {
    const std::string text = test::ReadFile(kExamples / "host" / "signal" / file);
    EXPECT_TRUE(HasDosLineEnds(text)) << file << " has a line without CR LF";
    return text;
  }

  test::TempDir dir_;
  const fs::path root_ = dir_.path() / "bbs";  // /srv/bbs of the shipped files, drive C:
  const fs::path dos_ = dir_.path() / "dos";   // the test's own batches and marks, drive D:
  std::string dosbox_;
};

// The commands of `node`'s service, run one after the other while each exits 0; their statuses.
std::vector<int> RunService(const test::NodeService& node, const fs::path& output) {
  std::vector<int> statuses;
  for (const std::string& command : node.commands) {
    statuses.push_back(test::RunLogged(command, output));
    if (statuses.back() != 0) break;
  }
  return statuses;
}

TEST_F(DosBoxChainTest, ACallEndsInDosAndItsCallerIsInTheBulletinDosSees) {
  const int day = test::Today().tm_mday;
  test::NodeService node;
  ASSERT_NO_FATAL_FAILURE(
      test::ReadNodeService(root_, "1", test::ShippedEnvironmentFiles(), &node));

  // The sample PCBoard board laid out as the shipped paths name it. DOS made the board's own
  // folders, in capitals; the host made the signal folder and the home folder.
  const fs::path home = node.variables.at("TALLYDAY_HOME");
  const fs::path main = root_ / "PCB" / "MAIN";
  const fs::path bulletin = root_ / "PCB" / "GEN" / "WHOTODAY";
  for (const fs::path& folder : {home, main, bulletin.parent_path(), node.signal.parent_path()}) {
    fs::create_directories(folder);
  }
  const fs::path log = main / "CALLER1";
  fs::copy_file(kExamples / "pcboard" / "CALLER", log);
  fs::copy_file(kExamples / "pcboard" / "USERS", main / "USERS");
  fs::copy_file(kExamples / "pcboard" / "TALLYDAY.USR", home / "TALLYDAY.USR");
  test::WriteFile(
      home / "TALLYDAY.CFG",
      ConfigWithPaths(test::ReadFile(kExamples / "pcboard" / "TALLYDAY.CFG"),
                      root_.string() + "/pcb/gen/WHOTODAY", root_.string() + "/pcb/main/users"));
  test::WriteFile(root_ / "PCB" / "$$LOGOFF.BAT", ShippedLogoffBatch("PCBOARD.BAT"));

  // An earlier call of today has made the bulletin that the board shows.
  const test::BoardCall earlier{.name = "MARY WILSON", .from = "SEATTLE, WA", .minuteOfDay = 600};
  const test::BoardCall call{.name = "KATE MORRIS", .from = "DENVER, CO", .minuteOfDay = 660};
  test::WriteFile(log, test::ReadFile(log) + test::CallLines(test::Board::Pcboard, earlier, 1));
  ASSERT_EQ(RunService(node, dir_.path() / "earlier.txt"), (std::vector<int>{0, 0}))
      << dir_.Read("earlier.txt");
  ASSERT_TRUE(fs::exists(bulletin)) << "the earlier call's run wrote no bulletin";

  // The call ends: the board has appended it to the log, and runs $$LOGOFF.BAT. Meanwhile the
  // host plays tallyday@1.path and tallyday@1.service.
  test::WriteFile(log, test::ReadFile(log) + test::CallLines(test::Board::Pcboard, call, 1));
  const std::unique_ptr<DosBox> dosbox = Start(
      "NODE1", {"@ECHO OFF", "TYPE C:\\PCB\\GEN\\WHOTODAY >D:\\SEEN0.TXT", "SET PCBNODE=1",
                "CALL C:\\PCB\\$$LOGOFF.BAT", "CALL D:\\WAIT.BAT DONE1.FLG",
                "IF NOT EXIST D:\\DONE1.FLG GOTO END", "TYPE C:\\PCB\\GEN\\WHOTODAY >D:\\SEEN1.TXT",
                ":END", "ECHO end >D:\\END.TXT"});
  ASSERT_TRUE(AwaitFile(node.signal, *dosbox))
      << node.signal.filename() << " did not appear; the signal folder holds"
      << Listing(node.signal.parent_path()) << "\nDOSBox's output:\n"
      << Log("NODE1");
  ASSERT_EQ(RunService(node, dir_.path() / "run.txt"), (std::vector<int>{0, 0}))
      << dir_.Read("run.txt");
  EXPECT_FALSE(fs::exists(node.signal));
  test::WriteFile(dos_ / "DONE1.FLG", "");
  ASSERT_EQ(dosbox->Finish(Clock::now() + kPatience), 0) << Log("NODE1");
  ASSERT_TRUE(fs::exists(dos_ / "END.TXT")) << "the batch did not reach its end";
  ASSERT_TRUE(fs::exists(dos_ / "SEEN1.TXT")) << "DOS gave up waiting for the host";
  if (test::Today().tm_mday != day) GTEST_SKIP() << "the day changed meanwhile";

  // DOS saw the earlier bulletin before the call, and the one that the run put in its place
  // after it, byte for byte: the new caller's row is there.
  const std::string before = test::ReadFile(dos_ / "SEEN0.TXT");
  EXPECT_NE(before.find("MARY WILSON"), std::string::npos) << before;
  EXPECT_EQ(before.find("KATE MORRIS"), std::string::npos) << before;
  const std::string written = test::ReadFile(bulletin);
  EXPECT_TRUE(test::IsWholeBulletin(written, test::Board::Pcboard)) << written;
  EXPECT_EQ(test::BulletinRows(written), 2u) << written;
  EXPECT_NE(written.find("KATE MORRIS"), std::string::npos) << written;
  EXPECT_EQ(test::ReadFile(dos_ / "SEEN1.TXT"), written);

  const std::vector<CallerRecord> callers = test::ReadDatabase(home / "TALLYDAY.DAT");
  ASSERT_EQ(callers.size(), 2u);
  EXPECT_EQ(callers[1].name, FitText(call.name, kNameWidth));
  EXPECT_EQ(callers[1].calls, 1);
  EXPECT_FALSE(fs::exists(home / "ERROR.LOG")) << test::ReadFile(home / "ERROR.LOG");
}

TEST_F(DosBoxChainTest, TwoNodesEndCallsAtOnceAndBothAreCounted) {
  const int day = test::Today().tm_mday;
  // The sample Wildcat board's two nodes: node N's conf names its activity log, as the comment of
  // the shipped node1.conf shows.
  const std::map<std::string, std::string> shipped = test::ShippedEnvironmentFiles();
  const std::string shippedNode = shipped.at("/etc/tallyday/node1.conf");
  const std::string logLine = "TALLYDAY_LOG=/srv/bbs/pcb/main/caller1\n";
  ASSERT_NE(shippedNode.find(logLine), std::string::npos);
  std::vector<test::NodeService> nodes(2);
  for (int n = 1; n <= 2; ++n) {
    const std::string id = std::to_string(n);
    std::string conf = shippedNode;
    conf.replace(conf.find(logLine), logLine.size(),
                 "TALLYDAY_LOG=/srv/bbs/wc30/activity." + id + "\n");
    const std::map<std::string, std::string> own = {
        {"/etc/default/tallyday", shipped.at("/etc/default/tallyday")},
        {"/etc/tallyday/node" + id + ".conf", conf}};
    ASSERT_NO_FATAL_FAILURE(test::ReadNodeService(root_, id, own, &nodes[n - 1]));
  }

  const fs::path home = nodes[0].variables.at("TALLYDAY_HOME");
  const fs::path board = root_ / "WC30";
  const fs::path bulletin = board / "WHOTODAY.BBS";
  for (const fs::path& folder : {home, board, nodes[0].signal.parent_path()}) {
    fs::create_directories(folder);
  }
  fs::copy_file(kExamples / "wildcat" / "TALLYDAY.USR", home / "TALLYDAY.USR");
  const std::string config = test::ReadFile(kExamples / "wildcat" / "TALLYDAY.CFG");
  test::WriteFile(home / "TALLYDAY.CFG",
                  ConfigWithPaths(config, root_.string() + "/wc30/WHOTODAY.BBS", ""));
  test::WriteFile(board / "LOGOFF.BAT", ShippedLogoffBatch("WILDCAT.BAT"));
  const std::vector<test::BoardCall> calls = {
      {.name = "Ellen Parks", .from = "Akron, OH", .minuteOfDay = 700, .minutes = 12},
      {.name = "John Doe", .from = "Dallas, TX", .minuteOfDay = 700, .minutes = 9}};
  for (int n = 1; n <= 2; ++n) {
    const fs::path log = test::LogFile(test::Board::Wildcat, board, n);
    test::WriteFile(log, test::ReadFile(kExamples / "wildcat" / log.filename()) +
                             test::CallLines(test::Board::Wildcat, calls[n - 1], n));
  }

  // Both DOSBox sessions start; once both are ready they end their calls together.
  std::vector<std::unique_ptr<DosBox>> sessions;
  for (int n = 1; n <= 2; ++n) {
    const std::string id = std::to_string(n);
    sessions.push_back(Start(
        "NODE" + id,
        {"@ECHO OFF", "SET WCNODEID=" + id, "ECHO ready >D:\\READY" + id,
         "CALL D:\\WAIT.BAT GO.FLG", "IF NOT EXIST D:\\GO.FLG GOTO END",
         "CALL C:\\WC30\\LOGOFF.BAT", "CALL D:\\WAIT.BAT DONE" + id + ".FLG",
         "IF NOT EXIST D:\\DONE" + id + ".FLG GOTO END",
         "TYPE C:\\WC30\\WHOTODAY.BBS >D:\\SEEN" + id + ".TXT", ":END", "ECHO end >D:\\END" + id}));
  }
  for (int n = 1; n <= 2; ++n) {
    ASSERT_TRUE(AwaitFile(dos_ / ("READY" + std::to_string(n)), *sessions[n - 1]))
        << "DOSBox of node " << n << " did not start:\n"
        << Log("NODE" + std::to_string(n));
  }
  test::WriteFile(dos_ / "GO.FLG", "");

  // Each node's path unit and service, at the same time.
  struct Played {
    bool signalled = false;
    std::vector<int> statuses;
  };
  std::vector<Played> played(2);
  std::vector<std::thread> units;
  for (int n = 0; n < 2; ++n) {
    units.emplace_back([&, n] {
      played[n].signalled = AwaitFile(nodes[n].signal, *sessions[n]);
      if (played[n].signalled) {
        played[n].statuses =
            RunService(nodes[n], dir_.path() / ("run" + std::to_string(n + 1) + ".txt"));
      }
    });
  }
  for (std::thread& unit : units) unit.join();
  for (int n = 1; n <= 2; ++n) {
    const std::string id = std::to_string(n);
    SCOPED_TRACE("node " + id);
    ASSERT_TRUE(played[n - 1].signalled)
        << nodes[n - 1].signal.filename() << " did not appear; the signal folder holds"
        << Listing(nodes[n - 1].signal.parent_path()) << "\nDOSBox's output:\n"
        << Log("NODE" + id);
    ASSERT_EQ(played[n - 1].statuses, (std::vector<int>{0, 0})) << dir_.Read("run" + id + ".txt");
    EXPECT_FALSE(fs::exists(nodes[n - 1].signal));
    test::WriteFile(dos_ / ("DONE" + id + ".FLG"), "");
  }
  for (int n = 1; n <= 2; ++n) {
    const std::string id = std::to_string(n);
    SCOPED_TRACE("node " + id);
    ASSERT_EQ(sessions[n - 1]->Finish(Clock::now() + kPatience), 0) << Log("NODE" + id);
    ASSERT_TRUE(fs::exists(dos_ / ("SEEN" + id + ".TXT"))) << "DOS gave up waiting for the host";
  }
  if (test::Today().tm_mday != day) GTEST_SKIP() << "the day changed meanwhile";

  // Both calls counted once; the bulletin whole, with both callers, as either DOS side sees it.
  ASSERT_TRUE(fs::exists(home / "TALLYDAY.DAT")) << "the runs counted nothing";
  ASSERT_TRUE(fs::exists(bulletin)) << "the runs wrote no bulletin";
  const std::vector<CallerRecord> callers = test::ReadDatabase(home / "TALLYDAY.DAT");
  ASSERT_EQ(callers.size(), 2u);
  for (const test::BoardCall& call : calls) {
    SCOPED_TRACE(call.name);
    int found = 0;
    for (const CallerRecord& record : callers) {
      if (record.name == FitText(call.name, kNameWidth)) {
        ++found;
        EXPECT_EQ(record.calls, 1);
        EXPECT_EQ(record.minutes, call.minutes);
      }
    }
    EXPECT_EQ(found, 1);
  }
  const std::string written = test::ReadFile(bulletin);
  EXPECT_TRUE(test::IsWholeBulletin(written, test::Board::Wildcat)) << written;
  EXPECT_EQ(test::BulletinRows(written), 2u) << written;
  for (int n = 1; n <= 2; ++n) {
    EXPECT_EQ(test::ReadFile(dos_ / ("SEEN" + std::to_string(n) + ".TXT")), written)
        << "as node " << n << " sees it";
  }
  EXPECT_FALSE(fs::exists(home / "ERROR.LOG")) << test::ReadFile(home / "ERROR.LOG");
}

}  // namespace
}  // namespace tally
