#pragma once
// A home folder for the daily database and the bulletin, and runs on it: each run is a fresh
// RunState on the same folder, clock, screen and files, as the next node's run would be. A
// recording Files wrapper tells what a run did to its files and can fail the bulletin's write.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/run_state.h"
#include "daily/caller_record.h"
#include "daily/daily_database.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "support/fixed_clock.h"
#include "support/screen_model.h"
#include "support/temp_dir.h"

namespace tally::test {

// What happened to the files, one entry per step: "open TALLYDAY.DAT", "lock TALLYDAY.DAT",
// "open BULLETIN.TXT replacement", "commit BULLETIN.TXT", "close BULLETIN.TXT", ... (names
// without the folder).
class JournalFiles final : public platform::Files {
 public:
  explicit JournalFiles(platform::Files& real) : real_(real) {}
  inline std::unique_ptr<platform::File> Open(const std::string& path,
                                              platform::OpenMode mode) override;

  std::vector<std::string> journal;
  // When set, every write to a replacement file fails with this code after writing half its bytes.
  std::optional<int> failReplacementWrites;

 private:
  platform::Files& real_;
};

// The fields of a call that an analyser reads from the log.
struct Call {
  std::string name{};
  std::string from{};
  std::string timeOfCall{};
  std::int32_t baud = 0;
  double minutes = 0;
  int messages = 0;
  int uploads = 0;
  int downloads = 0;
  int carrierDropped = 0;
  int newUser = 0;
};

// `call` as an analyser hands over a call of today.
inline SessionRecord Today(const Call& call);

// A record's 65 bytes and the date header's.
inline std::string RecordBytes(const CallerRecord& record) {
  return EncodeCallerRecord(record);
}
inline std::string HeaderBytes(std::string_view date) {  // "12-22-2026"
  return "\x1A" + std::string(date) + std::string(10 + 21 + 5, ' ') + std::string(4 + 14, '\0');
}

class DailyFixture : public ::testing::Test {
 protected:
  // One run's state; `files` defaults to the real ones.
  struct Run {
    Run(DailyFixture& fixture, const SessionRecord& session, platform::Files* files = nullptr)
        : platform{fixture.clock_, fixture.screen_, files ? *files : fixture.files_},
          state(platform) {
      state.homeDir = fixture.dir_.path().string();
      state.config = fixture.config_;
      state.timeMode = fixture.timeMode_;
      state.session = session;
    }
    Platform platform;
    RunState state;
  };

  DailyFixture() {
    config_.title = "The Quiet Harbour BBS";
    config_.boardType = "PCBOARD";
    config_.bulletinPath = dir_.File("BULLETIN.TXT");
  }

  std::string DatPath() const { return dir_.File("TALLYDAY.DAT"); }
  std::string Dat() const { return dir_.Read("TALLYDAY.DAT"); }
  // Merges `session` as one run does and releases the file.
  inline void Merge(const SessionRecord& session);

  TempDir dir_;
  FixedClock clock_{Dec22()};
  ScreenModel screen_;
  platform::SystemFiles files_{std::chrono::milliseconds(100)};
  Config config_;
  TimeMode timeMode_ = TimeMode::Baud;
};

// Implementation ---------------------------------------------------------------------------------

namespace journal_detail {

inline std::string BaseName(const std::string& path) {
  return path.substr(path.find_last_of("/\\") + 1);
}

class JournalFile final : public platform::File {
 public:
  JournalFile(std::unique_ptr<platform::File> real, std::string name, JournalFiles& owner,
              bool replacement)
      : real_(std::move(real)), name_(std::move(name)), owner_(owner), replacement_(replacement) {}
  ~JournalFile() override { Note("close"); }

  std::int64_t Size() override { return real_->Size(); }
  std::size_t ReadAt(std::int64_t offset, char* data, std::size_t size) override {
    Note("read");
    return real_->ReadAt(offset, data, size);
  }
  void WriteAt(std::int64_t offset, std::string_view bytes) override {
    Note("write");
    if (replacement_ && owner_.failReplacementWrites) {
      real_->WriteAt(offset, bytes.substr(0, bytes.size() / 2));
      platform::Fail(*owner_.failReplacementWrites);
    }
    real_->WriteAt(offset, bytes);
  }
  void Append(std::string_view bytes) override {
    Note("append");
    real_->Append(bytes);
  }
  void Truncate(std::int64_t size) override {
    Note("truncate " + std::to_string(size));
    real_->Truncate(size);
  }
  void Flush() override {
    Note("flush");
    real_->Flush();
  }
  void Lock() override {
    Note("lock");
    real_->Lock();
  }
  void CommitReplacement() override {
    Note("commit");
    real_->CommitReplacement();
  }

 private:
  void Note(const std::string& what) { owner_.journal.push_back(what + " " + name_); }

  std::unique_ptr<platform::File> real_;
  std::string name_;
  JournalFiles& owner_;
  bool replacement_;
};

}  // namespace journal_detail

inline std::unique_ptr<platform::File> JournalFiles::Open(const std::string& path,
                                                          platform::OpenMode mode) {
  const std::string name = journal_detail::BaseName(path);
  const bool replacement = mode == platform::OpenMode::Replacement;
  journal.push_back("open " + name + (replacement ? " replacement" : ""));
  return std::make_unique<journal_detail::JournalFile>(real_.Open(path, mode), name, *this,
                                                       replacement);
}

inline SessionRecord Today(const Call& call) {
  SessionRecord session;
  session.name = call.name;
  session.from = call.from;
  session.timeOfCall = call.timeOfCall;
  session.baud = call.baud;
  session.minutes = call.minutes;
  session.messages = call.messages;
  session.uploads = call.uploads;
  session.downloads = call.downloads;
  session.carrierDropped = call.carrierDropped;
  session.newUser = call.newUser;
  FinishSessionRecord(session);
  session.sessionFound = 1;
  session.notToday = 0;
  return session;
}

inline void DailyFixture::Merge(const SessionRecord& session) {
  Run run(*this, session);
  UpdateDailyDatabase(run.state);
}

}  // namespace tally::test
