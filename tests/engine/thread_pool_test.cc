// The thread pool when the system will not start all its threads.
#include "engine/thread_pool.h"

#include <gtest/gtest.h>

#include "engine/thread_limit.h"

namespace engine {
namespace {

TEST(ThreadPool, JoinsWhatItStartedWhenAThreadCannotStart) {
  test_support::expect_thread_start_error(64, [] {
    ThreadPool pool(64, 4, [](int, int) {}, [](int) { return false; });
  });
}

}  // namespace
}  // namespace engine
