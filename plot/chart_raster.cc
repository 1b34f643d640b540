// Rendering the chart's SVG with librsvg, into a PNG image or a PDF page.
#include "plot/chart_raster.h"

#include <stdexcept>

#ifdef QUORVANTELIS_RASTER
#include <cairo-pdf.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>
#endif

namespace plot {

#ifdef QUORVANTELIS_RASTER
namespace {

// A PDF point is 1/72 inch; the SVG's pixel 1/96.
constexpr double kPointsPerPixel = 72.0 / 96.0;

// These deleters let unique_ptr release the C libraries' objects, also when a later step throws.
struct HandleFree {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceFree {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextFree {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleFree>;
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using Context = std::unique_ptr<cairo_t, ContextFree>;

[[noreturn]] void render_failed(GError* error) {
  // Copied before g_error_free, which releases the message along with the error.
  const std::string what = error != nullptr ? error->message : "no reason given";
  if (error != nullptr) g_error_free(error);
  throw std::runtime_error("the chart cannot be rendered: " + what);
}

// Called by cairo for each piece of output; closure is the std::string that collects the pieces,
// so it must live as long as cairo may write.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

Handle svg_handle(const std::string& svg) {
  GError* error = nullptr;
  Handle handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
  if (!handle) render_failed(error);
  // Lengths given in inches or points become pixels at this rate, the same 96 to the inch that
  // kPointsPerPixel assumes.
  rsvg_handle_set_dpi(handle.get(), 96);
  return handle;
}

// The viewport is in the surface's own units, pixels for PNG and points for PDF. librsvg fits the
// document into it, which is how both scales take effect without touching the SVG.
void render_onto(RsvgHandle* handle, cairo_surface_t* surface, double width, double height) {
  const Context cr(cairo_create(surface));
  const RsvgRectangle viewport{0, 0, width, height};
  GError* error = nullptr;
  if (!rsvg_handle_render_document(handle, cr.get(), &viewport, &error)) render_failed(error);
}

// On failure cairo hands back a surface in an error state, not a null pointer, so the status has
// to be asked.
void check_surface(cairo_surface_t* surface) {
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(std::string("the chart cannot be rendered: ") +
                             cairo_status_to_string(cairo_surface_status(surface)));
  }
}

std::string png_of(RsvgHandle* handle, double width, double height) {
  // Rounded up, so that a fractional size loses no edge: a height of 220.3 gives 440.6 and so 441
  // pixels.
  const int w = static_cast<int>(std::ceil(width * kPngScale));
  const int h = static_cast<int>(std::ceil(height * kPngScale));
  const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  check_surface(surface.get());
  render_onto(handle, surface.get(), w, h);
  std::string bytes;
  if (cairo_surface_write_to_png_stream(surface.get(), append_bytes, &bytes) !=
      CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("the chart cannot be rendered as PNG");
  }
  return bytes;
}

std::string pdf_of(RsvgHandle* handle, double width, double height) {
  // Declared outside the block, so that it outlives the surface that writes into it.
  std::string bytes;
  // A chart 900 pixels wide becomes a page 675 points wide.
  const double w = width * kPointsPerPixel, h = height * kPointsPerPixel;
  {
    const Surface surface(cairo_pdf_surface_create_for_stream(append_bytes, &bytes, w, h));
    check_surface(surface.get());
    render_onto(handle, surface.get(), w, h);
    // Finishing writes out the rest of the PDF, so bytes is complete only after it. The check that
    // follows catches errors from drawing and writing, which cairo keeps in the surface's status.
    cairo_surface_finish(surface.get());
    check_surface(surface.get());
  }
  return bytes;
}

}  // namespace

bool renders_raster() { return true; }

std::string rendered_chart(const std::string& svg, ChartFormat format) {
  const Handle handle = svg_handle(svg);
  double width = 0, height = 0;
  // Both formats need a size in pixels before their surface can be made.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height)) {
    throw std::runtime_error("the chart cannot be rendered: it has no size");
  }
  if (format == ChartFormat::kPng) return png_of(handle.get(), width, height);
  if (format == ChartFormat::kPdf) return pdf_of(handle.get(), width, height);
  // Reached for kSvg: the text passed in already is that format, so asking for it is the caller's
  // mistake and not a failed rendering.
  throw std::logic_error("an SVG is not rendered");
}

#else

// The same two functions exist without the libraries, so callers compile unchanged and can ask
// here before rendered_chart throws.
bool renders_raster() { return false; }

std::string rendered_chart(const std::string&, ChartFormat) {
  throw std::logic_error("built without PNG/PDF support");
}

#endif

}  // namespace plot
