// A caller's mistake, as the program that would meet it tells it.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace embed {

// The one line that quorvantelis-prepare or quorvantelis would print after
// "PROGRAM: " for the same inputs, as what(); program() names which.
class UserError : public std::runtime_error {
 public:
  UserError(std::string program, const std::string& message)
      : std::runtime_error(message), program_(std::move(program)) {}
  const std::string& program() const { return program_; }

 private:
  std::string program_;
};

inline constexpr const char* kPrepareProgram = "quorvantelis-prepare";
inline constexpr const char* kTestProgram = "quorvantelis";

// Called in a catch block: throws the exception being handled as a
// UserError of `program` when the programs report it as a user's mistake
// (a refused option, input or design), and as it is otherwise
// (std::bad_alloc and a cancelled run among them).
[[noreturn]] void rethrow_as_user_error(const char* program);

}  // namespace embed
