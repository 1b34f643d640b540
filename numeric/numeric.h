// The numerical library: least squares, tail probabilities, order statistics, generators.
#pragma once

#include "numeric/dimensions.h"
#include "numeric/incomplete_beta.h"
#include "numeric/least_squares.h"
#include "numeric/order_statistics.h"
#include "numeric/random.h"
