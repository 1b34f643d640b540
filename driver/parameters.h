// The parameter file: reading, echo, checks and the split-point set-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "files/input_file.h"
#include "files/input_warnings.h"
#include "numeric/dimensions.h"
#include "report/record_writer.h"

namespace driver {

using files::InputError;
using files::InputFile;
using files::InputWarnings;

inline constexpr const char* kParameterFileName = "quorvantelis.inp";
// Sample length the storage holds.
inline constexpr std::int32_t mw = numeric::kMaxObservations;

// The records of the parameter file, numbered as in the file.
enum Record : int {
  kRecordN = 1,
  kRecordNumvarreadin,
  kRecordNumlag,
  kRecordNumcause,
  kRecordNumsim,
  kRecordNumsimprint,
  kRecordNumdataprint,
  kRecordIwild,
  kRecordMindf,
  kRecordIseed,
  kRecordIlagdep,
  kRecordLengthwindow,
};

// The twelve integers of the parameter file and what is derived from them.
struct RunParameters {
  std::int32_t n = 0;
  std::int32_t numvarreadin = 0;
  std::int32_t numlag = 0;
  std::int32_t numcause = 0;
  std::int32_t numsim = 0;
  std::int32_t numsimprint = 0;
  std::int32_t numdataprint = 0;
  std::int32_t iwild = 0;
  std::int32_t mindf = 0;
  std::int32_t iseed = 0;
  std::int32_t ilagdep = 0;
  std::int32_t lengthwindow = 0;

  std::int32_t numreg = 0;
  std::int32_t taumin = 0;
  std::int32_t taumax = 0;
  std::int32_t nsplit = 0;
  // weight[tau] for tau = taumin .. taumax; other entries are not used.
  std::vector<float> weight = std::vector<float>(numeric::kMaxSplits + 1, 0.0f);

  // Where each value came from, for the reason of a stop: the parameter file
  // and record_line[r], the line record r was read from (blank lines that
  // shift the records show in it).
  std::string file;
  std::array<int, kRecordLengthwindow + 1> record_line{};
};

// A check rejected the run: the report holds its lines, nothing more is
// written, and the program ends with `status`. `reason` names the record,
// "FILE: line N: " and the rule it broke; it is empty for the finished run of
// status 0.
struct RunStopped {
  int status;
  std::string reason;
};

// Reads one record: the integer in its first five columns, blanks ignored,
// a blank field read as 0; the rest of the record is free for a comment.
// A blank record and a digit in column 6 next to the number are noted.
std::int32_t read_parameter_record(InputFile& file, const char* field, InputWarnings& warnings);

// Records 1 to 11 with their echo lines and checks, then the checks that need
// several of them and the n * numlag warning.
void read_parameters(InputFile& file, report::RecordWriter& report, RunParameters& p,
                     InputWarnings& warnings);

// numreg, the split-point interval, its lines and the weights.
void set_up_split_points(report::RecordWriter& report, RunParameters& p);

// Record 12 with its echo line and checks: lengthwindow above n ends a
// finished run (RunStopped with status 0).
void read_lengthwindow(InputFile& parameters, report::RecordWriter& report, RunParameters& p,
                       InputWarnings& warnings);

// The split points of the windows, their lines and weights, replacing those
// of the full sample.
void set_window_split_points(report::RecordWriter& report, RunParameters& p);

// weight[tau] = 1 / nsplit for every tau of taumin .. taumax.
void fill_weights(RunParameters& p);

}  // namespace driver
