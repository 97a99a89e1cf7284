#include "report/json_report.h"

#include <gtest/gtest.h>

#include <string>

namespace tally {
namespace {

TEST(JsonReportTest, TextsAreEscapedAndDecodedFromCodePage437) {
  const struct {
    const char* what;
    std::string cp437;
    std::string json;
  } rows[] = {
      {"plain", "John Doe", "\"John Doe\""},
      {"quotes and backslashes", "\"Big\" Al \\ Co", "\"\\\"Big\\\" Al \\\\ Co\""},
      {"control bytes, end-of-file mark and delete", std::string("a\x01\x1A\x7F\r\n", 6) + '\0',
       "\"a\\u0001\\u001a\\u007f\\u000d\\u000a\\u0000\""},
      {"letters of code page 437", "M\x81ller, Z\x81rich \x9A\xE1",
       "\"M\xC3\xBCller, Z\xC3\xBCrich \xC3\x9C\xC3\x9F\""},
      {"box and block glyphs", "\xB3\xDB\xFF", "\"\xE2\x94\x82\xE2\x96\x88\xC2\xA0\""},
      {"what would end a script element", "</script>&", "\"\\u003c/script\\u003e\\u0026\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(JsonString(row.cp437), row.json);
  }
}

TEST(JsonReportTest, EveryFieldUnderItsOwnNameAndTheDaysTotals) {
  const std::vector<JsonDay> days = {
      {{2026, 12, 22},
       {{.name = "JOHN DOE             ",
         .from = "Dallas, TX           ",
         .timeOfCall = "1432 ",
         .baud = 115200,
         .calls = 2,
         .minutes = 47,
         .messages = 3,
         .uploads = 1,
         .downloads = 4,
         .carrierDropped = 1},
        {.name = "     ", .from = "", .timeOfCall = "", .calls = 1, .minutes = -5, .newUser = 1}}},
  };
  EXPECT_EQ(BuildJsonReport({2026, 12, 23}, days),
            "{\n"
            "  \"today\": \"2026-12-23\",\n"
            "  \"days\": [\n"
            "    {\n"
            "      \"date\": \"2026-12-22\",\n"
            "      \"callers\": [\n"
            "        {\"name\": \"JOHN DOE\", \"from\": \"Dallas, TX\", \"timeOfCall\": \"1432\", "
            "\"baud\": 115200, \"calls\": 2, \"minutes\": 47, \"messages\": 3, \"uploads\": 1, "
            "\"downloads\": 4, \"carrierDropped\": true, \"newUser\": false},\n"
            "        {\"name\": \"\", \"from\": \"\", \"timeOfCall\": \"\", \"baud\": 0, "
            "\"calls\": 1, \"minutes\": -5, \"messages\": 0, \"uploads\": 0, \"downloads\": 0, "
            "\"carrierDropped\": false, \"newUser\": true}\n"
            "      ],\n"
            "      \"totals\": {\"callers\": 2, \"calls\": 3, \"minutes\": 42, \"messages\": 3, "
            "\"uploads\": 1, \"downloads\": 4, \"carrierDrops\": 1, \"newUsers\": 1}\n"
            "    }\n"
            "  ]\n"
            "}\n");
}

}  // namespace
}  // namespace tally
