// Choosing the kernels of a run from the CPU's features.
#include "numeric/kernels.h"

namespace numeric {
namespace {

const KernelTable* best_kernels() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? &kAvx2Kernels : &kPortableKernels;
}

const KernelTable* chosen = nullptr;

}  // namespace

void choose_kernels(KernelChoice choice) {
  chosen = choice == KernelChoice::kPortable ? &kPortableKernels : best_kernels();
}

const KernelTable& kernels() {
  if (chosen == nullptr) choose_kernels(KernelChoice::kBest);
  return *chosen;
}

}  // namespace numeric
