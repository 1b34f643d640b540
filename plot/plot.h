// quorvantelis-plot: the bootstrap p-values of the results table through time, as an SVG chart.
#pragma once

#include "plot/chart.h"
#include "plot/chart_data.h"
#include "plot/chart_destination.h"
#include "plot/chart_style.h"
#include "plot/dot_chart.h"
#include "plot/line_chart.h"
#include "plot/period_ticks.h"
#include "plot/plot_options.h"
#include "plot/plot_program.h"
#include "plot/report_age.h"
#include "plot/svg_document.h"
