#include "support/log_builders.h"

namespace tally::test {

namespace {

std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text.substr(0, width));
  padded.resize(width, ' ');
  return padded;
}

}  // namespace

std::string PcboardLine(std::string_view text) {
  return Padded(text, 62) + "\r\n";
}

std::string CallerLog(const std::vector<std::string>& lines) {
  std::string log;
  for (const std::string& line : lines) log += PcboardLine(line);
  return log;
}

std::string DateLine(std::string_view date, std::string_view time, std::string_view rest) {
  std::string line(date);
  line += " (";
  line += time;
  line += ") ";
  line += rest;
  return line;
}

std::string CallerLine(std::string_view text, std::string_view node, std::string_view date,
                       std::string_view time) {
  std::string rest = node.empty() ? " " : "(" + std::string(node) + ") ";
  rest += text;
  return DateLine(date, time, rest);
}

std::string SeparatorLine() {
  return std::string(62, '*');
}

std::vector<std::string> JohnDoeCallLines() {
  return {
      CallerLine("MARY ROE (9600) (Q) TULSA, OK", "", "12-22-26", "13:10"),
      "(D) EARLIER.ZIP",
      "MINUTES USED: 40",
      SeparatorLine(),
      CallerLine("JOHN DOE (2400) (Q) DALLAS, TX"),
      "(U) NEWFILE.ZIP",
      DateLine("12-22-26", "14:47", "Logoff"),
      "CARRIER LOST",
      "(D) SOMEFILE.ZIP",
      "MINUTES USED: 12",
      SeparatorLine(),
  };
}

std::string UserRecord(std::string_view name, std::string_view city) {
  // Bytes 22-25 of a name of 21 characters or fewer are never compared with it: they must not be
  // blanks the lookup might lean on. A longer name fills them, blank-padded, as the board writes
  // it.
  const std::string rest = name.size() > 21 ? Padded(name.substr(21), 4) : "\x02\x03\x04\x05";
  std::string record = Padded(name, 21) + rest + Padded(city, 24);
  record.resize(400, '\x01');
  return record;
}

}  // namespace tally::test
