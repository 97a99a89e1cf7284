#include "daily/caller_record.h"

#include <gtest/gtest.h>

#include "support/byte_diff.h"

namespace tally {
namespace {

using test::SameBytes;

CallerRecord Sample() {
  CallerRecord r;
  r.name = "John Smith";
  r.from = "Springfield, IL";
  r.timeOfCall = "1432";
  r.baud = 115200;
  r.calls = 2;
  r.minutes = -2;
  r.messages = 0x1234;
  r.uploads = 32767;
  r.downloads = -32768;
  r.carrierDropped = 1;
  r.newUser = 258;
  return r;
}

TEST(CallerRecordTest, EncodesFieldByFieldLittleEndian) {
  const std::string expected =
      std::string("John Smith           ") + "Springfield, IL      " + "1432 " +
      std::string("\x00\xC2\x01\x00", 4) +
      std::string("\x02\x00\xFE\xFF\x34\x12\xFF\x7F\x00\x80\x01\x00\x02\x01", 14);
  ASSERT_EQ(expected.size(), kRecordSize);
  EXPECT_TRUE(SameBytes(expected, EncodeCallerRecord(Sample())));
}

TEST(CallerRecordTest, TextsAreCutOrBlankPadded) {
  CallerRecord r;
  r.name = "Abcdefghijklmnopqrstuvwxyz";  // 26 characters
  r.from = "";
  r.timeOfCall = "14:32:05";
  const std::string bytes = EncodeCallerRecord(r);
  EXPECT_EQ(bytes.substr(0, 21), "Abcdefghijklmnopqrstu");
  EXPECT_EQ(bytes.substr(21, 21), std::string(21, ' '));
  EXPECT_EQ(bytes.substr(42, 5), "14:32");
  EXPECT_EQ(bytes.substr(47), std::string(18, '\0'));
}

TEST(CallerRecordTest, DecodesWhatItEncodes) {
  const CallerRecord back = DecodeCallerRecord(EncodeCallerRecord(Sample()));
  EXPECT_EQ(back.name, "John Smith           ");
  EXPECT_EQ(back.from, "Springfield, IL      ");
  EXPECT_EQ(back.timeOfCall, "1432 ");
  EXPECT_EQ(back.baud, 115200);
  EXPECT_EQ(back.calls, 2);
  EXPECT_EQ(back.minutes, -2);
  EXPECT_EQ(back.messages, 0x1234);
  EXPECT_EQ(back.uploads, 32767);
  EXPECT_EQ(back.downloads, -32768);
  EXPECT_EQ(back.carrierDropped, 1);
  EXPECT_EQ(back.newUser, 258);

  // Every byte value survives in the texts, zeros included.
  std::string raw(kRecordSize, '\0');
  for (std::size_t i = 0; i < kBaudOffset; ++i) raw[i] = static_cast<char>(i * 37 + 1);
  raw[30] = '\0';
  EXPECT_TRUE(SameBytes(raw, EncodeCallerRecord(DecodeCallerRecord(raw))));
}

TEST(CallerRecordTest, DateHeaderBytes) {
  const std::string expected =
      "\x1A"
      "03-05-1995" +
      std::string(10 + 21 + 5, ' ') + std::string(4 + 14, '\0');
  EXPECT_TRUE(SameBytes(expected, EncodeCallerRecord(DateHeader({1995, 3, 5, 23, 59, 7}))));
}

}  // namespace
}  // namespace tally
