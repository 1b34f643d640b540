// Tests of the summary block written after the test of a sample.
#include "api/summary_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

namespace api {
namespace {

// Renders the block through a real temporary file and hands back the exact bytes, so the tests can
// compare line ends and column widths. The file is opened in binary update mode, which leaves
// "\r\n" as written.
std::string summary_of(const engine::SplitTestResult& result, int numsim, int taumin, int taumax) {
  std::FILE* f = std::tmpfile();
  report::RecordWriter writer = report::RecordWriter::file(f);
  write_summary(writer, result, numsim, taumin, taumax);
  // The position after the last write is the length of the block, so it has to be taken before the
  // rewind.
  std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
  // An update stream needs a repositioning call between writing and reading; the rewind also sends
  // buffered output to the file.
  std::rewind(f);
  text.resize(std::fread(text.data(), 1, text.size(), f));
  // Closing also deletes the temporary file.
  std::fclose(f);
  return text;
}

// Every entry gets a value of its own, so a line that reads the wrong entry
// shows: stat(i) = i + 0.5 and pval(i) = i / 100, with a few replaced by
// values at the edges of their fields.
engine::SplitTestResult distinct_entries() {
  // Entries are numbered from 1 and the loop includes kResultEntries itself; entry 0 is not set
  // here.
  engine::SplitTestResult r;
  for (int i = 1; i <= engine::kResultEntries; ++i) {
    r.stat[i] = static_cast<float>(i) + 0.5f;
    // The remainder keeps the default p-values below 1, so they fit four decimals exactly: entry
    // 29 prints as 0.2900.
    r.pval[i] = static_cast<float>(i % 100) / 100.0f;
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  r.usualF = 0.1f;
  // 1.1 has no exact float form, so eight decimals show 1.10000002 on the mean line.
  r.stat[1] = 1.1f;
  // With its sign this takes exactly the 15 characters of the statistic field: -99999.50000000.
  r.stat[3] = -99999.5f;
  // The widest positive case that still fits: 999999.93750000 is 15 characters, and the fraction
  // 15/16 is exact in a float.
  r.stat[22] = 999999.9375f;
  // One character too many: 1000000.00000000 needs 16, so the max line shows 15 asterisks instead
  // of a number.
  r.stat[23] = 1000000.0f;
  r.pval[23] = 1.0f;
  r.stat[25] = -25.5f;
  r.stat[24] = nan;
  r.pval[24] = nan;
  // Rounds up at four decimals, so the F-theory p-value prints as 1.0000 though it is below 1.
  r.pval[28] = 0.99996f;
  // The split table reads entry 32 + tau, so this is the row for tau = 5; its default would have
  // been 37.5.
  r.stat[37] = 2.25f;
  r.pval[37] = 0.375f;
  return r;
}

// With taumin equal to taumax the split table has a single row. The McCracken lines run backwards
// through the entries after the first: 5 periods read entry 2, then 10, 20, 40 and 100 read 27,
// 26, 25 and 24.
TEST(WriteSummary, WritesTheBlockForOneSplitPoint) {
  EXPECT_EQ(summary_of(distinct_entries(), 250, 5, 5),
            "\r\n"
            "\r\n"
            "Using   250 simulations, all generated using\r\n"
            "the (restricted) OLS model for the sample data:\r\n"
            "\r\n"
            "     tau        F statistic    P-value  \r\n"
            "       5         2.25000000    0.3750\r\n"
            "\r\n"
            "\r\n"
            "                  statistic    P-value\r\n"
            "     min    -99999.50000000    0.0300\r\n"
            "      5%         4.50000000    0.0400\r\n"
            "     10%         5.50000000    0.0500\r\n"
            "     15%         6.50000000    0.0600\r\n"
            "     20%         7.50000000    0.0700\r\n"
            "     25%         8.50000000    0.0800\r\n"
            "     30%         9.50000000    0.0900\r\n"
            "     35%        10.50000000    0.1000\r\n"
            "     40%        11.50000000    0.1100\r\n"
            "     45%        12.50000000    0.1200\r\n"
            "   median       13.50000000    0.1300\r\n"
            "     55%        14.50000000    0.1400\r\n"
            "     60%        15.50000000    0.1500\r\n"
            "     65%        16.50000000    0.1600\r\n"
            "     70%        17.50000000    0.1700\r\n"
            "     75%        18.50000000    0.1800\r\n"
            "     80%        19.50000000    0.1900\r\n"
            "     85%        20.50000000    0.2000\r\n"
            "     90%        21.50000000    0.2100\r\n"
            "     95%    999999.93750000    0.2200\r\n"
            "     max    ***************    1.0000\r\n"
            "\r\n"
            "    mean         1.10000002    0.0100\r\n"
            "\r\n"
            "usual F test     0.10000000    0.2900    (using F dist theory:     1.0000)\r\n"
            "\r\n"
            "                                               statistic    P-value\r\n"
            "McCracken MSE-F (  5 postsample periods) =     2.50000000    0.0200\r\n"
            "McCracken MSE-F ( 10 postsample periods) =    27.50000000    0.2700\r\n"
            "McCracken MSE-F ( 20 postsample periods) =    26.50000000    0.2600\r\n"
            "McCracken MSE-F ( 40 postsample periods) =   -25.50000000    0.2500\r\n"
            "McCracken MSE-F (100 postsample periods) =            NaN       NaN\r\n");
}

// Both ends of the range get a row: 3 to 6 gives four, from entries 35 to 38. The count 10000
// fills its five-character field, where 250 above is padded with two spaces.
TEST(WriteSummary, SplitTableRunsFromTauminToTaumax) {
  const std::string text = summary_of(distinct_entries(), 10000, 3, 6);
  const std::string table =
      "Using 10000 simulations, all generated using\r\n"
      "the (restricted) OLS model for the sample data:\r\n"
      "\r\n"
      "     tau        F statistic    P-value  \r\n"
      "       3        35.50000000    0.3500\r\n"
      "       4        36.50000000    0.3600\r\n"
      "       5         2.25000000    0.3750\r\n"
      "       6        38.50000000    0.3800\r\n"
      "\r\n"
      "\r\n"
      "                  statistic    P-value\r\n";
  // The 4 covers the two empty lines, "\r\n" twice, ahead of the table; the order statistics after
  // the heading are left out of the comparison.
  EXPECT_EQ(text.substr(0, 4 + table.size()), "\r\n\r\n" + table);
}

// Where some F(tau) is not formed, a line after the split table says how
// many are; a sample whose every F(tau) is formed has no such line.
TEST(WriteSummary, TellsHowManySplitPointsAreFormedWhereSomeAreNot) {
  // No split point is marked as unformed at first, so the first expectation covers the block
  // without the line.
  engine::SplitTestResult r = distinct_entries();
  const std::string line =
      "F(tau) formed at 2 of 4 split points (a part's fit has an aliased column at the others); "
      "the order statistics and the mean are taken over those formed\r\n";
  EXPECT_EQ(summary_of(r, 100, 5, 8).find("F(tau) formed at"), std::string::npos);
  // Of the split points 5, 6, 7 and 8 two are listed here, which leaves the "2 of 4" in the
  // expected line.
  r.findings.unformed_taus = {5, 8};
  const std::string text = summary_of(r, 100, 5, 8);
  const std::size_t at = text.find(line);
  ASSERT_NE(at, std::string::npos) << text;
  // The row for tau = 8 is still printed although 8 is listed as unformed, with entry 40 as its
  // source, and the note follows it directly.
  EXPECT_TRUE(text.substr(0, at).ends_with("       8        40.50000000    0.4000\r\n"))
      << "right after the split table";
}

}  // namespace
}  // namespace api
