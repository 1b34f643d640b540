// Choosing the kernels of a run from the CPU's features.
#include "numeric/kernels.h"

#include <atomic>

namespace numeric {
namespace {

// AVX2 where the CPU has it, even with AVX-512: whole runs are slower on the
// AVX-512 build, whose lane solves, the runs' hottest kernels, gain nothing
// from the wider registers.
const KernelTable& fastest_on(const CpuFeatures& cpu) {
  return cpu.avx2 ? kAvx2Kernels : kPortableKernels;
}

// Atomic, so that a first use from several threads at once is defined.
std::atomic<const KernelTable*> chosen{nullptr};

// The double-precision table of the build of `single`.
const KernelTableOf<double>& double_build_of(const KernelTable& single) {
  if (&single == &kAvx512Kernels) return kAvx512DoubleKernels;
  if (&single == &kAvx2Kernels) return kAvx2DoubleKernels;
  return kPortableDoubleKernels;
}

}  // namespace

CpuFeatures this_cpu() {
  __builtin_cpu_init();
  CpuFeatures cpu;
  cpu.avx2 = __builtin_cpu_supports("avx2");
  // The AVX-512 build is compiled for AVX2 as well.
  cpu.avx512 = cpu.avx2 && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
  return cpu;
}

bool runs_on(KernelChoice choice, const CpuFeatures& cpu) {
  switch (choice) {
    case KernelChoice::kAvx2: return cpu.avx2;
    case KernelChoice::kAvx512: return cpu.avx512;
    default: return true;
  }
}

const KernelTable& kernel_table(KernelChoice choice, const CpuFeatures& cpu) {
  if (!runs_on(choice, cpu)) return fastest_on(cpu);
  switch (choice) {
    case KernelChoice::kPortable: return kPortableKernels;
    case KernelChoice::kAvx2: return kAvx2Kernels;
    case KernelChoice::kAvx512: return kAvx512Kernels;
    default: return fastest_on(cpu);
  }
}

const KernelTable& kernel_table(KernelChoice choice) { return kernel_table(choice, this_cpu()); }

void choose_kernels(KernelChoice choice) { chosen.store(&kernel_table(choice)); }

const KernelTable& kernels() {
  const KernelTable* table = chosen.load();
  if (table == nullptr) {
    table = &kernel_table(KernelChoice::kBest);
    const KernelTable* expected = nullptr;
    if (!chosen.compare_exchange_strong(expected, table)) table = expected;
  }
  return *table;
}

template <>
const KernelTable& run_kernel_table<float>(KernelChoice choice) {
  return kernel_table(choice);
}
template <>
const KernelTableOf<double>& run_kernel_table<double>(KernelChoice choice) {
  return double_build_of(kernel_table(choice));
}
template <>
const KernelTable& run_kernels<float>() {
  return kernels();
}
template <>
const KernelTableOf<double>& run_kernels<double>() {
  return double_build_of(kernels());
}

}  // namespace numeric
