// The chart rendered: a PNG whose title area holds the glyphs' ink, a PDF page of the chart's size.
#include "plot/chart_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "plot/chart.h"

#ifdef QUORVANTELIS_RASTER
#include <cairo.h>
#endif

namespace plot {
namespace {

// The SVG's width and height in its pixels.
std::pair<double, double> size_of(const std::string& svg) {
  std::smatch match;
  std::regex_search(svg, match, std::regex("width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
  return {std::stod(match[1]), std::stod(match[2])};
}

ChartData two_windows() {
  ChartData chart;
  chart.window_length = 20;
  chart.sample_first = 1;
  chart.sample_last = 22;
  Series s{"usual_F", {{20, 0.25f, ""}, {21, 0.5f, ""}, {22, 0.75f, ""}}, 0.5f, ""};
  chart.series = {s};
  return chart;
}

#ifdef QUORVANTELIS_RASTER

struct Ink {
  int width = 0, height = 0;
  int dark = 0;  // pixels of the box darker than mid-grey
};

// The PNG's size and the dark pixels in the box x0..x1, y0..y1 of the SVG's
// pixels (kPngScale of the PNG's each way).
Ink ink_in(const std::string& png, double x0, double y0, double x1, double y1) {
  struct Reader {
    const std::string* bytes;
    std::size_t at = 0;
  } reader{&png};
  const auto read = [](void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<Reader*>(closure);
    if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
    r->bytes->copy(reinterpret_cast<char*>(data), length, r->at);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read, &reader);
  Ink ink;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    ink.width = cairo_image_surface_get_width(surface);
    ink.height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = static_cast<int>(y0 * kPngScale); y < static_cast<int>(y1 * kPngScale); ++y) {
      for (int x = static_cast<int>(x0 * kPngScale); x < static_cast<int>(x1 * kPngScale); ++x) {
        const unsigned char* pixel = data + y * stride + x * 4;  // B, G, R, A
        if (pixel[0] + pixel[1] + pixel[2] < 3 * 128) ++ink.dark;
      }
    }
  }
  cairo_surface_destroy(surface);
  return ink;
}

// The title stands centred in the first 40 pixels: rendered in a real font
// it leaves ink there, and none without a title.
TEST(ChartRaster, PngShowsTheTitlesGlyphs) {
  const ChartData chart = two_windows();
  const std::string titled = chart_svg(chart, {"H0: egg does not Granger-cause chicken", ""});
  const std::string untitled = chart_svg(chart, {"", ""});
  const auto [width, height] = size_of(titled);
  const Ink with = ink_in(rendered_chart(titled, ChartFormat::kPng), width / 2 - 150, 5, width / 2 + 150, 40);
  const Ink without = ink_in(rendered_chart(untitled, ChartFormat::kPng), width / 2 - 150, 5, width / 2 + 150, 40);
  EXPECT_EQ(with.width, std::ceil(width * kPngScale));
  EXPECT_EQ(with.height, std::ceil(height * kPngScale));
  // Bold 20-pixel glyphs over 300 pixels: thousands of dark pixels at twice the size.
  EXPECT_GT(with.dark, 2000);
  EXPECT_EQ(without.dark, 0);
}

TEST(ChartRaster, PdfIsOnePageOfTheChartsSize) {
  const std::string svg = chart_svg(two_windows(), {"T", ""});
  const auto [width, height] = size_of(svg);
  const std::string pdf = rendered_chart(svg, ChartFormat::kPdf);
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
  // A point is 1/72 inch, the SVG's pixel 1/96.
  std::smatch box;
  ASSERT_TRUE(std::regex_search(pdf, box, std::regex("/MediaBox \\[ 0 0 ([0-9.]+) ([0-9.]+) \\]")));
  EXPECT_NEAR(std::stod(box[1]), width * 0.75, 0.01);
  EXPECT_NEAR(std::stod(box[2]), height * 0.75, 0.01);
  EXPECT_EQ(std::regex_search(pdf, std::regex("/Type\\s*/Page[^s]")), true);
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

TEST(ChartRaster, ABrokenDocumentIsRefused) {
  EXPECT_TRUE(renders_raster());
  EXPECT_THROW(rendered_chart("<svg", ChartFormat::kPng), std::runtime_error);
  EXPECT_THROW(rendered_chart(chart_svg(two_windows(), {"T", ""}), ChartFormat::kSvg), std::logic_error);
}

#else

TEST(ChartRaster, BuildWithoutRasterSaysSo) {
  EXPECT_FALSE(renders_raster());
  EXPECT_THROW(rendered_chart(chart_svg(two_windows(), {"T", ""}), ChartFormat::kPng), std::logic_error);
}

#endif

}  // namespace
}  // namespace plot
