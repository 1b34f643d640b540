// The exact kernels built for CPUs with AVX-512 F, VL and DQ (this file alone is compiled for
// them).
#define QUORVANTELIS_KERNEL_TABLE kAvx512Kernels
#define QUORVANTELIS_DOUBLE_KERNEL_TABLE kAvx512DoubleKernels
#define QUORVANTELIS_KERNEL_NAME "avx512"
#include "numeric/kernel_bodies.h"
