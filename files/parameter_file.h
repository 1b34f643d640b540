// The parameter file: its twelve records, read one at a time and written as a whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "files/input_file.h"
#include "files/input_warnings.h"
#include "numeric/dimensions.h"

namespace files {

inline constexpr const char* kParameterFileName = "quorvantelis.inp";
// Sample length the storage holds.
inline constexpr std::int32_t mw = numeric::kMaxObservations;

// The records of the parameter file, numbered as in the file.
namespace records {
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
}  // namespace records
using records::Record;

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
  // weight[tau] for tau = taumin .. taumax once the run has set them
  // (driver/parameters.h); other entries are not used. Empty until then, so
  // that the many parameters a screen of pairs forms allocate nothing.
  std::vector<float> weight;

  // Where each value came from, for the reason of a stop: the parameter file
  // and record_line[r], the line record r was read from (blank lines that
  // shift the records show in it).
  std::string file;
  std::array<int, records::kRecordLengthwindow + 1> record_line{};
};

// A record of the file: where its value goes, its name in messages, and what
// it means, written beside the value in a file this program makes.
struct ParameterRecord {
  Record record;
  std::int32_t RunParameters::*field;
  const char* name;
  const char* meaning;
};

// The twelve records in file order.
extern const std::array<ParameterRecord, 12> kParameterRecords;

const ParameterRecord& parameter_record(Record record);

// Reads one record: the integer in its first five columns, blanks ignored,
// a blank field read as 0; the rest of the record is free for a comment.
// A blank record and a digit in column 6 next to the number are noted.
std::int32_t read_parameter_record(InputFile& file, const char* field, InputWarnings& warnings);

// Reads the next record as `record` into its field of p, keeping the line it
// stood on.
void read_record(InputFile& file, RunParameters& p, Record record, InputWarnings& warnings);

// Reads the records from the first through `last` in file order, what
// they note set aside: for a program that only shows the run's design.
RunParameters read_parameters_through(InputFile& file, Record last);

// The twelve records of p as a parameter file: each value in columns 1 to 5,
// then a blank and the record's name and meaning, LF line ends.
std::string parameter_file_text(const RunParameters& p);

}  // namespace files
