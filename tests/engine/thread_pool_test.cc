// The thread pool when the system will not start all its threads.
#include "engine/thread_pool.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace engine {
namespace {

// In a child process whose user may run only a few threads: root is held to
// no such limit, so a root child becomes the user nobody first. Exits 0 when
// the pool threw ThreadStartError naming the thread and the count.
[[noreturn]] void start_pool_under_a_thread_limit(int threads) {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
  const rlimit few{8, 8};
  if (setrlimit(RLIMIT_NPROC, &few) != 0) std::_Exit(3);
  try {
    ThreadPool pool(threads, 4, [](int, int) {}, [](int) { return false; });
  } catch (const ThreadStartError& error) {
    const std::string text = error.what();
    const bool named = text.starts_with("cannot start thread ") &&
                       text.find(" of " + std::to_string(threads) + " (") != std::string::npos;
    std::_Exit(named ? 0 : 1);
  }
  std::_Exit(2);
}

TEST(ThreadPool, JoinsWhatItStartedWhenAThreadCannotStart) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) start_pool_under_a_thread_limit(64);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: message, 2: every thread started, 3: no limit set";
}

}  // namespace
}  // namespace engine
