// Whole runs of the program in a folder of their own, for the driver's tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace run_support {

inline constexpr const char* kMissing = "missing";

// The twelve parameter records; the defaults make a small complete run with
// rolling windows (numreg 3, full-sample splits [8, 32], 11 windows of 30).
struct Params {
  int n = 40;
  int numvarreadin = 2;
  int numlag = 1;
  int numcause = 1;
  int numsim = 50;
  int numsimprint = 0;
  int numdataprint = 0;
  int iwild = 0;
  int mindf = 5;
  int iseed = 12345;
  int ilagdep = 1;
  int lengthwindow = 30;
};

// The first `count` records, each value in columns 1 to 5.
inline std::string records(const Params& p, int count = 12) {
  const int values[] = {p.n,        p.numvarreadin, p.numlag,       p.numcause,
                        p.numsim,   p.numsimprint,  p.numdataprint, p.iwild,
                        p.mindf,    p.iseed,        p.ilagdep,      p.lengthwindow};
  std::string text;
  for (int i = 0; i < count; ++i) {
    char record[16];
    std::snprintf(record, sizeof record, "%5d\n", values[i]);
    text += record;
  }
  return text;
}

// A data file of `rows` periods: y(t), its lags 1 .. `lags`, a constant and
// `causes` lags of a causing variable, generated from smooth functions so that
// every run sees the same numbers.
inline std::string sample_data(int rows, int lags = 1, int causes = 1) {
  auto x = [](int t) { return std::sin(0.7 * t) + 0.3 * std::cos(1.9 * t); };
  std::vector<double> y(static_cast<std::size_t>(rows + lags + 1), 0.1);
  for (int t = lags + 1; t < rows + lags + 1; ++t) {
    const auto i = static_cast<std::size_t>(t);
    y[i] = 0.3 * y[i - 1] + 0.4 * x(t - 1) + 0.5 * std::cos(0.37 * t * t);
  }
  std::string text = "y";
  for (int j = 1; j <= lags; ++j) text += ",ylag" + std::to_string(j);
  text += ",const";
  for (int j = 1; j <= causes; ++j) text += ",xlag" + std::to_string(j);
  text += "\n";
  for (int t = lags + 1; t < rows + lags + 1; ++t) {
    char value[32];
    for (int j = 0; j <= lags; ++j) {
      std::snprintf(value, sizeof value, "%.10g,", y[static_cast<std::size_t>(t - j)]);
      text += value;
    }
    text += "1";
    for (int j = 1; j <= causes; ++j) {
      std::snprintf(value, sizeof value, ",%.10g", x(t - j));
      text += value;
    }
    text += "\n";
  }
  return text;
}

inline const std::string& default_data() {
  static const std::string data = sample_data(120);
  return data;
}

// The bytes of a regular file; kMissing for anything else (a device such as
// /dev/full would never end).
inline std::string read_file(const std::filesystem::path& path) {
  if (!std::filesystem::is_regular_file(path)) return kMissing;
  std::ifstream in(path, std::ios::binary);
  if (!in) return kMissing;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Outcome {
  int status = -1;
  std::string report, out, err, window, results;
  // The input files as the run left them.
  std::string parameters, data;
};

// A fresh folder under the test's temporary directory, removed with the object.
class RunFolder {
 public:
  RunFolder() {
    std::string pattern = testing::TempDir() + "/run_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  // A folder holding the parameter file of `p` and `data`.
  explicit RunFolder(const Params& p, const std::string& data = default_data()) : RunFolder() {
    write("quorvantelis.inp", records(p));
    write("quorvantelis_data.csv", data);
  }
  ~RunFolder() { std::filesystem::remove_all(path_); }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

  // Runs `shell`, a command line of /bin/sh in which $Q stands for the
  // program, in the folder, and collects what the run leaves. The command
  // gives its own redirections; when it writes a file `status`, that holds
  // the program's exit status (for a program inside a pipeline).
  Outcome run_shell(const std::string& shell) const {
    const std::string command =
        "cd '" + path_.string() + "' && Q='" QUORVANTELIS_EXE "' && { " + shell + "; }";
    const int raw = std::system(command.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    const std::string status = read_file(path_ / "status");
    if (status != kMissing) o.status = std::stoi(status);
    o.report = read_file(path_ / "quorvantelis.out");
    o.out = read_file(path_ / "stdout");
    o.err = read_file(path_ / "stderr");
    o.window = read_file(path_ / "quorvantelis_window_pvalues.csv");
    o.results = read_file(path_ / "quorvantelis_results.csv");
    o.parameters = read_file(path_ / "quorvantelis.inp");
    o.data = read_file(path_ / "quorvantelis_data.csv");
    return o;
  }

  Outcome run(const std::string& arguments = "") const {
    return run_shell("\"$Q\" " + arguments + " </dev/null >stdout 2>stderr");
  }

  void write(const char* name, const std::string& text) const { write_file(path_ / name, text); }

 private:
  std::filesystem::path path_;
};

// Runs the program with `arguments` in a fresh directory holding the given
// input files (none when nullopt) and collects everything it leaves.
inline Outcome run(const std::optional<std::string>& parameters, const std::optional<std::string>& data,
                   const std::string& arguments = "") {
  RunFolder folder;
  if (parameters) write_file(folder / "quorvantelis.inp", *parameters);
  if (data) write_file(folder / "quorvantelis_data.csv", *data);
  return folder.run(arguments);
}

inline Outcome run(const Params& p, const std::string& data = default_data()) {
  return run(records(p), data);
}

// The lines of a file whose every line ends in CR LF.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  for (std::size_t end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
    lines.push_back(text.substr(pos, end - pos));
    EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos)
        << "line " << lines.size() << " holds a stray line end";
  }
  EXPECT_EQ(pos, text.size()) << "the text does not end in CR LF";
  return lines;
}

// Replaces the digits of the start and end times and dates, leaving the
// lines' literal text, so that whole reports compare.
inline std::string mask_clock(const std::string& text) {
  static const std::regex time(
      R"(Run (Started|Ended) at: \(HHMM:SS:hh\) ([01]\d|2[0-3])[0-5]\d:[0-5]\d\.\d\d\r\n)");
  static const std::regex date(
      R"(Current Date: \(MM/DD/YYYY\) (0[1-9]|1[0-2])/(0[1-9]|[12]\d|3[01])/\d{4}\r\n)");
  const std::string times =
      std::regex_replace(text, time, "Run $1 at: (HHMM:SS:hh) hhmm:ss.hh\r\n");
  return std::regex_replace(times, date, "Current Date: (MM/DD/YYYY) mm/dd/yyyy\r\n");
}

inline const std::string kStartedLine = "Run Started at: (HHMM:SS:hh) hhmm:ss.hh";
inline const std::string kEndedLine = "Run Ended at: (HHMM:SS:hh) hhmm:ss.hh";
inline const std::string kDateLine = "Current Date: (MM/DD/YYYY) mm/dd/yyyy";

// The last `count` lines of the masked report.
inline std::vector<std::string> last_lines(const std::string& report, std::size_t count) {
  std::vector<std::string> lines = lines_of(mask_clock(report));
  if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<long>(count));
  return lines;
}

inline bool has_line_starting(const std::string& report, const std::string& start) {
  for (const std::string& line : lines_of(report)) {
    if (line.starts_with(start)) return true;
  }
  return false;
}

inline std::string local_clock(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// The last line of a full-sample or window summary of fewer than 100 periods.
inline const std::string kNoHundredPeriods =
    "McCracken MSE-F (100 postsample periods) =            NaN       NaN";

inline const std::string kStartingData =
    "     --> Starting data used for lagged dependent variables in generated samples.";

// A run with windows long enough to be stopped in the middle.
inline const Params kLong{.n = 100, .numsim = 1500, .lengthwindow = 60};

// Runs the program in `folder` (made with kLong) and stops it by SIGTERM once
// three windows are finished; the status file it leaves is removed.
inline Outcome stop_after_some_windows(const RunFolder& folder) {
  const Outcome stopped = folder.run_shell(
      "\"$Q\" --threads 2 </dev/null >stdout 2>stderr & P=$!; "
      "while kill -0 $P 2>/dev/null && ! grep -qs '^windows [3-9]' quorvantelis.checkpoint; "
      "do sleep 0.02; done; kill -TERM $P; wait $P; echo $? >status");
  EXPECT_EQ(stopped.status, 143) << stopped.err;
  std::filesystem::remove(folder / "status");
  return stopped;
}

}  // namespace run_support
