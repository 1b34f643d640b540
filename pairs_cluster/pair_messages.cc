// Packing and unpacking the messages of a run over the pairs.
#include "pairs_cluster/pair_messages.h"

#include <cstdint>

namespace pairs_cluster {
namespace {

using cluster::MessageReader;
using cluster::MessageWriter;

// A count read from a message, which must not be negative.
std::size_t count_in(MessageReader& r) {
  const std::int32_t n = r.get<std::int32_t>();
  // Checked before the cast, which would turn -1 into the largest std::size_t and make the caller
  // ask for that many elements.
  if (n < 0) throw cluster::MessageError("a negative count");
  return static_cast<std::size_t>(n);
}

void put_count(MessageWriter& w, std::size_t n) {
  w.put<std::int32_t>(static_cast<std::int32_t>(n));
}

void put_texts(MessageWriter& w, const std::vector<std::string>& texts) {
  // The count goes first so that get_texts() can size its vector before reading: two names travel
  // as 2, then the one text, then the other.
  put_count(w, texts.size());
  for (const std::string& text : texts) w.put_text(text);
}

std::vector<std::string> get_texts(MessageReader& r) {
  std::vector<std::string> texts(count_in(r));
  for (std::string& text : texts) text = r.get_text();
  return texts;
}

}  // namespace

// Nothing in the bytes names a field, so every writer here and its reader must put and get the
// same types in the same order. Change both together.
void write_pairs_start(std::vector<char>& out, const PairsStart& start) {
  MessageWriter w(out);
  w.put<std::int32_t>(start.go);
  // When there is no run the message is this one number, and the reader too stops after it.
  if (!start.go) return;
  put_texts(w, start.arguments);
  w.put_text(start.table.file);
  put_texts(w, start.table.names);
  put_count(w, start.table.records.size());
  for (const files::SeriesRecord& record : start.table.records) {
    // The line number travels with each record, so that the rank's table has the same lines as
    // rank 0's.
    w.put<std::int32_t>(record.line);
    put_texts(w, record.fields);
  }
}

PairsStart read_pairs_start(std::span<const char> bytes) {
  MessageReader r(bytes);
  PairsStart start;
  start.go = r.get<std::int32_t>() != 0;
  if (start.go) {
    start.arguments = get_texts(r);
    start.table.file = r.get_text();
    start.table.names = get_texts(r);
    start.table.records.resize(count_in(r));
    for (files::SeriesRecord& record : start.table.records) {
      record.line = r.get<std::int32_t>();
      record.fields = get_texts(r);
    }
  }
  // Every reader ends with this check, so that a message longer than its fields is not taken for a
  // good one.
  r.expect_end();
  return start;
}

void write_pair(std::vector<char>& out, int pair) {
  MessageWriter w(out);
  w.put<std::int32_t>(pair);
}

int read_pair(std::span<const char> bytes) {
  MessageReader r(bytes);
  const int pair = r.get<std::int32_t>();
  r.expect_end();
  return pair;
}

void write_pair_rows(std::vector<char>& out, int pair, const pairs::PairRows& rows) {
  MessageWriter w(out);
  w.put<std::int32_t>(pair);
  // The pair comes first and the row count second; the rows follow, each with the same nine items.
  put_count(w, rows.rows.size());
  for (const files::ResultRow& row : rows.rows) {
    w.put<std::int32_t>(row.window);
    w.put<std::int32_t>(row.first);
    w.put<std::int32_t>(row.last);
    w.put_text(row.statistic);
    w.put(row.value);
    w.put(row.p_bootstrap);
    // An optional value takes two items, a flag and a number that is written even when there is
    // none. A p_theory of 0.03 goes as 1 and 0.03, a missing one as 0 and 0.0, so a real 0.0 stays
    // distinct from none.
    w.put<std::int32_t>(row.p_theory.has_value());
    w.put(row.p_theory.value_or(0.0));
    w.put_text(row.note);
  }
}

int read_pair_rows(std::span<const char> bytes, pairs::PairRows& rows) {
  MessageReader r(bytes);
  const int pair = r.get<std::int32_t>();
  // Rows left from an earlier message are overwritten in place, so the loop has to set every
  // field. If a read throws midway, `rows` holds a mix of old and new.
  rows.rows.resize(count_in(r));
  for (files::ResultRow& row : rows.rows) {
    row.window = r.get<std::int32_t>();
    row.first = r.get<std::int32_t>();
    row.last = r.get<std::int32_t>();
    row.statistic = r.get_text();
    row.value = r.get<double>();
    row.p_bootstrap = r.get<double>();
    const bool has_theory = r.get<std::int32_t>() != 0;
    // Read whether or not the flag is set, since the writer always puts it; skipping it would
    // shift the note and every later row.
    const double theory = r.get<double>();
    // Assigned in both cases, because a reused row may still hold the p_theory of an earlier pair.
    row.p_theory = has_theory ? std::optional<double>(theory) : std::nullopt;
    row.note = r.get_text();
  }
  r.expect_end();
  return pair;
}

void write_pair_failure(std::vector<char>& out, int pair, const pairs::PairFailure& failure) {
  MessageWriter w(out);
  w.put<std::int32_t>(pair);
  w.put<std::int32_t>(failure.status);
  w.put_text(failure.message);
}

int read_pair_failure(std::span<const char> bytes, pairs::PairFailure& failure) {
  MessageReader r(bytes);
  // The pair is returned and the rest goes into `failure`, so the caller can match the failure to
  // the pair it sent.
  const int pair = r.get<std::int32_t>();
  failure.status = r.get<std::int32_t>();
  failure.message = r.get_text();
  r.expect_end();
  return pair;
}

}  // namespace pairs_cluster
