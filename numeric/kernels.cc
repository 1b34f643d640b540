// Choosing the kernels of a run from the CPU's features.
#include "numeric/kernels.h"

#include <atomic>

namespace numeric {
namespace {

const KernelTable* best_kernels() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? &kAvx2Kernels : &kPortableKernels;
}

// Atomic, so that a first use from several threads at once is defined.
std::atomic<const KernelTable*> chosen{nullptr};

}  // namespace

const KernelTable& kernel_table(KernelChoice choice) {
  return choice == KernelChoice::kPortable ? kPortableKernels : *best_kernels();
}

void choose_kernels(KernelChoice choice) { chosen.store(&kernel_table(choice)); }

const KernelTable& kernels() {
  const KernelTable* table = chosen.load();
  if (table == nullptr) {
    table = best_kernels();
    const KernelTable* expected = nullptr;
    if (!chosen.compare_exchange_strong(expected, table)) table = expected;
  }
  return *table;
}

}  // namespace numeric
