// The report output layer: layouts, field conversions, the record writer and the pause.
#pragma once

#include "report/field_format.h"
#include "report/layout.h"
#include "report/pause.h"
#include "report/record_writer.h"
