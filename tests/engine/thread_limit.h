// Starting threads in a child process whose user may run only a few.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/thread_pool.h"

namespace engine::test_support {

// In a child process whose user may run only a few threads: root is held to
// no such limit, so a root child becomes the user nobody first. Exits 0 when
// start() threw ThreadStartError naming the thread and the count `threads`.
template <class Start>
[[noreturn]] void start_under_a_thread_limit(int threads, Start start) {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
  const rlimit few{8, 8};
  if (setrlimit(RLIMIT_NPROC, &few) != 0) std::_Exit(3);
  try {
    start();
  } catch (const ThreadStartError& error) {
    const std::string text = error.what();
    const bool named = text.starts_with("cannot start thread ") &&
                       text.find(" of " + std::to_string(threads) + " (") != std::string::npos;
    std::_Exit(named ? 0 : 1);
  }
  std::_Exit(2);
}

// start(), which starts `threads` threads, throws ThreadStartError under the
// limit and leaves no joinable thread behind: one would end the child by
// signal.
template <class Start>
void expect_thread_start_error(int threads, Start start) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) start_under_a_thread_limit(threads, start);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: message, 2: every thread started, 3: no limit set";
}

}  // namespace engine::test_support
