// The exact kernels built for CPUs with AVX2 (this file alone is compiled with -mavx2).
#define QUORVANTELIS_KERNEL_TABLE kAvx2Kernels
#define QUORVANTELIS_DOUBLE_KERNEL_TABLE kAvx2DoubleKernels
#define QUORVANTELIS_KERNEL_NAME "avx2"
#include "numeric/kernel_bodies.h"
