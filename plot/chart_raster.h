// The chart as PNG or PDF: the SVG rendered by librsvg onto a cairo surface.
#pragma once

#include <string>

namespace plot {

// The files the program writes: the SVG itself, or it rendered.
enum class ChartFormat { kSvg, kPng, kPdf };

// Whether this build renders PNG and PDF (librsvg and cairo found when it
// was configured).
bool renders_raster();

// PNGs are drawn at this many pixels to the SVG's one, about 192 dpi for
// the SVG's 96: sharp in print at the chart's own size.
inline constexpr int kPngScale = 2;

// `svg` rendered as `format` (kPng or kPdf): a PNG kPngScale times the
// SVG's size, a PDF page of the SVG's size at 96 pixels to the inch. Throws
// std::runtime_error when librsvg rejects the document, and
// std::logic_error in a build that does not render.
std::string rendered_chart(const std::string& svg, ChartFormat format);

}  // namespace plot
