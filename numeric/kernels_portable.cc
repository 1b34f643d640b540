// The exact kernels built for any x86-64 CPU.
#define QUORVANTELIS_KERNEL_TABLE kPortableKernels
#define QUORVANTELIS_DOUBLE_KERNEL_TABLE kPortableDoubleKernels
#define QUORVANTELIS_KERNEL_NAME "portable"
#include "numeric/kernel_bodies.h"
