#!/usr/bin/env python3
"""quorvantelis-plot's chart as XML, as a browser renders it, and the results table as pandas reads it.

    plot_browser_test.py CHECK PLOT QUORVANTELIS EXAMPLES

CHECK is one of
  svg      the chart of a small results file parses as self-contained SVG 1.1,
           and its legend counts the windows without a value by their note
  render   headless Chromium draws it (and the dot chart of a full sample
           alone): the plot area is not blank and every series' colour shows
  pandas   pandas' read_csv gives every numeric column of a results table,
           a fixture's and the example run's, a numeric dtype, and the notes
           as text, empty ones missing
  example  the shipped example, run and plotted with its years: the svg and
           render checks
  raster   the chart as PNG has ink in its title's area and twice the SVG's
           size; as PDF, rasterised by pdftoppm, the same size and ink

What a check needs and misses (Pillow, pandas, Chromium) is installed from
Debian's packages; without apt-get the check is skipped (exit status 77).
"""

import fcntl
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SKIP = 77
SVG = "{http://www.w3.org/2000/svg}"
PACKAGES = ["python3-pil", "python3-pandas", "chromium-headless-shell", "poppler-utils"]
# The charts name DejaVu Sans first, which librsvg renders their PNG and PDF
# with, then a generic family for any viewer without it.
CHART_FONT = "DejaVu Sans"
GENERIC_FONTS = {"serif", "sans-serif", "monospace", "cursive", "fantasy", "system-ui"}
STATISTICS = ["usual_F", "F_tau_mean", "F_tau_q50", "MSE_F_40"]
GAP_NOTE = "aliased: law"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


# --- what the checks need --------------------------------------------------

def chromium_binary():
    for name in ("chromium-headless-shell", "chromium"):
        if shutil.which(name):
            return shutil.which(name)
    found = sorted(glob.glob("/usr/lib/chromium*/chromium*"))
    return next((path for path in found if os.access(path, os.X_OK) and os.path.isfile(path)), None)


def missing_modules(modules):
    missing = []
    for module in modules:
        try:
            __import__(module)
        except ImportError:
            missing.append(module)
    return missing


def install_packages():
    """apt-get install, once at a time however many checks run at once."""
    if shutil.which("apt-get") is None or os.geteuid() != 0:
        print("SKIP: the check needs " + ", ".join(PACKAGES) + " and apt-get is unavailable")
        sys.exit(SKIP)
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    install = ["apt-get", "-o", "DPkg::Lock::Timeout=600", "install", "-y",
               "--no-install-recommends"] + PACKAGES
    with open(os.path.join(tempfile.gettempdir(), "quorvantelis-apt.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if subprocess.run(install, env=env, stdout=subprocess.DEVNULL).returncode != 0:
            subprocess.run(["apt-get", "-o", "DPkg::Lock::Timeout=600", "update"], env=env,
                           stdout=subprocess.DEVNULL, check=True)
            subprocess.run(install, env=env, stdout=subprocess.DEVNULL, check=True)


def ensure(modules, browser):
    if missing_modules(modules) or (browser and chromium_binary() is None):
        install_packages()
    still = missing_modules(modules)
    if still:
        fail("still missing after apt-get: " + ", ".join(still) + " (run by " + sys.executable + ")")
    if browser and chromium_binary() is None:
        fail("no Chromium after apt-get")


# --- fixtures ---------------------------------------------------------------

def write_fixture(folder, windows=30, length=20):
    """A results file of `windows` rolling windows with NaN gaps and their notes, and its periods' labels."""
    rows = ["window,first,last,statistic,value,p_bootstrap,p_theory,note"]
    for window in range(windows + 1):
        first, last = (1, windows + length - 1) if window == 0 else (window, window + length - 1)
        for k, statistic in enumerate(STATISTICS):
            p, note = ((window * 7 + k * 13) % 20) / 20.0, ""
            if statistic == "MSE_F_40" and window % 9 == 4:
                p, note = "NaN", GAP_NOTE
            theory = "0.0123" if statistic == "usual_F" else ""
            rows.append(f"{window},{first},{last},{statistic},1.25,{p},{theory},{note}")
    results = os.path.join(folder, "results.csv")
    with open(results, "w", newline="\n") as f:
        f.write("\n".join(rows) + "\n")
    periods = os.path.join(folder, "periods.csv")
    with open(periods, "w", newline="\n") as f:
        f.write("period,label\n")
        for t in range(1, windows + length):
            f.write(f"{t},\"{1900 + (t - 1) // 4}Q{(t - 1) % 4 + 1}\"\n")
    return results, periods


def run_plot(plot, folder, *args):
    done = subprocess.run([plot, *args], cwd=folder, capture_output=True, text=True)
    if done.returncode != 0 or done.stderr:
        fail(f"quorvantelis-plot {' '.join(args)}: status {done.returncode}: {done.stderr.strip()}")


def run_example(quorvantelis, examples, folder):
    """The example run's results in `folder`, beside the example's periods file."""
    for name in ("quorvantelis.inp", "quorvantelis_data.csv", "quorvantelis_periods.csv"):
        shutil.copy(os.path.join(examples, name), folder)
    subprocess.run([quorvantelis, "--threads", "2"], cwd=folder, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, check=True)
    return os.path.join(folder, "quorvantelis_results.csv")


# --- the checks ----------------------------------------------------------------

def check_svg(path, first_font=None):
    """Self-contained SVG 1.1 whose fonts are generic, or `first_font` then a generic one."""
    root = ET.parse(path).getroot()
    if root.tag != SVG + "svg" or root.get("version") != "1.1":
        fail(f"{path}: root {root.tag} version {root.get('version')}, not SVG 1.1")
    for element in root.iter():
        if element.tag.rsplit("}", 1)[-1].lower() in ("script", "foreignobject", "image", "use"):
            fail(f"{path}: has a <{element.tag}> element")
        for name, value in element.attrib.items():
            if name.rsplit("}", 1)[-1] == "href" and not value.startswith("#"):
                fail(f"{path}: refers outside the file: {name}={value}")
            if "url(" in value and "url(#" not in value:
                fail(f"{path}: refers outside the file: {name}={value}")
            families = [f.strip() for f in value.split(",")]
            if first_font is not None and name == "font-family":
                if families[0] != first_font or families[-1] not in GENERIC_FONTS or len(families) != 2:
                    fail(f"{path}: font family {value} is not {first_font} with a generic fallback")
            elif name == "font-family" and set(families) - GENERIC_FONTS:
                fail(f"{path}: font family {value} is not generic")
            if name.startswith("on"):
                fail(f"{path}: has an event handler {name}")
    return root


def plot_area(root):
    for rect in root.iter(SVG + "rect"):
        if rect.get("id") == "plot-area":
            x, y = float(rect.get("x")), float(rect.get("y"))
            return x, y, x + float(rect.get("width")), y + float(rect.get("height"))
    fail("no plot-area rectangle")


def series_colours(root):
    """The colours of the series' lines, dots and markers, from the groups that draw them."""
    colours = set()
    for group in root.iter(SVG + "g"):
        desc = group.find(SVG + "desc")
        if desc is None or desc.text.startswith("full sample"):
            continue
        for element in group:
            if element.tag == SVG + "polyline":
                colours.add(element.get("stroke"))
            elif element.tag == SVG + "circle":
                colours.add(element.get("fill"))
    return colours


def screenshot(svg, root, folder):
    width, height = int(float(root.get("width"))), int(float(root.get("height")))
    png = os.path.join(folder, os.path.basename(svg) + ".png")
    command = [chromium_binary(), "--headless", "--disable-gpu", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic",
               "--user-data-dir=" + tempfile.mkdtemp(dir=folder), "--screenshot=" + png,
               f"--window-size={width},{height}", "file://" + os.path.abspath(svg)]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=180)
    if not os.path.exists(png):
        fail(f"Chromium wrote no screenshot of {svg}")
    return png


def check_render(svg, folder):
    from PIL import Image

    root = check_svg(svg, CHART_FONT)
    colours = series_colours(root)
    if not colours:
        fail(f"{svg}: no series drawn")
    image = Image.open(screenshot(svg, root, folder)).convert("RGB")
    left, top, right, bottom = (round(v) for v in plot_area(root))
    pixels = list(image.crop((left, top, right, bottom)).getdata())
    # Coloured pixels: the grey grid and reference lines alone leave the plot blank.
    drawn = sum(1 for p in pixels if max(p) - min(p) > 40)
    if drawn < 100:
        fail(f"{svg}: the plot area is blank ({drawn} of {len(pixels)} pixels coloured)")
    for colour in colours:
        want = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
        near = sum(1 for p in pixels if sum(abs(a - b) for a, b in zip(p, want)) <= 30)
        if near < 15:
            fail(f"{svg}: the colour {colour} shows on {near} pixels of the plot area")
    print(f"{svg}: {drawn} of {len(pixels)} plot-area pixels coloured; colours {sorted(colours)} all show")
    check_size_and_title(image, root, 1, svg + " in Chromium")


def svg_size(root):
    return float(root.get("width")), float(root.get("height"))


def check_size_and_title(image, root, scale, what):
    """The image is the chart's size times `scale`, and the title's band holds ink."""
    width, height = svg_size(root)
    want = (round(width * scale), round(height * scale))
    if abs(image.size[0] - want[0]) > 1 or abs(image.size[1] - want[1]) > 1:
        fail(f"{what}: {image.size[0]}x{image.size[1]} pixels, not {want[0]}x{want[1]}")
    band = image.convert("L").crop((round(width * scale * 0.25), round(4 * scale),
                                    round(width * scale * 0.75), round(40 * scale)))
    dark = sum(1 for p in band.getdata() if p < 128)
    if dark < 200 * scale * scale:
        fail(f"{what}: {dark} dark pixels where the title stands")
    print(f"{what}: {image.size[0]}x{image.size[1]}, {dark} dark pixels in the title's band")


def check_raster(plot, folder):
    from PIL import Image

    results, periods = write_fixture(folder)
    run_plot(plot, folder, "--results", results, "--periods", periods, "--out", "chart.svg",
             "--title", "H0: egg does not Granger-cause chicken")
    root = check_svg(os.path.join(folder, "chart.svg"), CHART_FONT)
    run_plot(plot, folder, "--results", results, "--periods", periods, "--format", "png",
             "--out", "chart.png", "--title", "H0: egg does not Granger-cause chicken")
    check_size_and_title(Image.open(os.path.join(folder, "chart.png")), root, 2, "chart.png")
    run_plot(plot, folder, "--results", results, "--periods", periods, "--out", "chart.pdf",
             "--title", "H0: egg does not Granger-cause chicken")
    with open(os.path.join(folder, "chart.pdf"), "rb") as f:
        if not f.read(5) == b"%PDF-":
            fail("chart.pdf is no PDF")
    subprocess.run(["pdftoppm", "-r", "96", "-png", "-singlefile", os.path.join(folder, "chart.pdf"),
                    os.path.join(folder, "page")], check=True)
    check_size_and_title(Image.open(os.path.join(folder, "page.png")), root, 1, "chart.pdf at 96 dpi")


def svg_texts(root):
    return {text.text for text in root.iter(SVG + "text")}


def check_pandas(results):
    import pandas

    table = pandas.read_csv(results)
    numeric = ["window", "first", "last", "value", "p_bootstrap", "p_theory"]
    for column in numeric:
        if not pandas.api.types.is_numeric_dtype(table[column]):
            fail(f"{results}: pandas reads column {column} as {table[column].dtype}")
    # Beside a periods file the rows end in their periods' date labels.
    columns = numeric[:3] + ["statistic"] + numeric[3:] + ["note"]
    if list(table.columns) not in (columns, columns + ["first_label", "last_label"]):
        fail(f"{results}: columns {list(table.columns)}")
    # A column of empty notes only is all missing to pandas, one with notes is text.
    notes = table["note"]
    if not (pandas.api.types.is_object_dtype(notes) or notes.isna().all()):
        fail(f"{results}: pandas reads the notes as {notes.dtype}")
    print(f"{results}: {len(table)} rows, dtypes " +
          ", ".join(f"{c} {table[c].dtype}" for c in numeric + ["note"]))
    return table


def main():
    check, plot, quorvantelis, examples = sys.argv[1:5]
    folder = tempfile.mkdtemp(prefix="plot_browser_test.")
    try:
        if check == "svg":
            results, periods = write_fixture(folder)
            run_plot(plot, folder, "--results", results, "--periods", periods, "--out", "chart.svg")
            root = check_svg(os.path.join(folder, "chart.svg"), CHART_FONT)
            if len(series_colours(root)) != len(STATISTICS):
                fail(f"chart.svg: {len(series_colours(root))} series colours for {len(STATISTICS)} series")
            told = "no value in 3 windows: " + GAP_NOTE
            if told not in svg_texts(root):
                fail(f"chart.svg: no legend line '{told}'")
        elif check == "render":
            ensure(["PIL"], browser=True)
            results, periods = write_fixture(folder)
            run_plot(plot, folder, "--results", results, "--periods", periods, "--out", "lines.svg")
            check_render(os.path.join(folder, "lines.svg"), folder)
            full, _ = write_fixture(folder, windows=0)
            run_plot(plot, folder, "--results", full, "--out", "dots.svg")
            check_render(os.path.join(folder, "dots.svg"), folder)
        elif check == "raster":
            ensure(["PIL"], browser=False)
            if shutil.which("pdftoppm") is None:
                install_packages()
            check_raster(plot, folder)
        elif check == "pandas":
            ensure(["pandas"], browser=False)
            results, _ = write_fixture(folder)
            with open(results, "a") as f:
                f.write("0,1,49,F_tau_max,Inf,0,,\n0,1,49,F_tau_min,-Inf,1,,\n0,1,49,F_tau_q05,1e-45,1,,\n")
            table = check_pandas(results)
            if table["value"].isna().any() or table["p_bootstrap"].isna().sum() != 3:
                fail(f"{results}: NaN not where the file has it")
            if (table["note"] == GAP_NOTE).sum() != 3 or table["note"].isna().sum() != len(table) - 3:
                fail(f"{results}: notes not where the file has them")
            check_pandas(run_example(quorvantelis, examples, folder))
        elif check == "example":
            ensure(["PIL"], browser=True)
            run_example(quorvantelis, examples, folder)
            run_plot(plot, folder)
            chart = os.path.join(folder, "quorvantelis_pvalues.svg")
            with open(chart) as f:
                # Windows ending 1971 to 1983: every second year is ticked.
                if ">1980</text>" not in f.read():
                    fail(f"{chart}: the years are not on the x axis")
            check_render(chart, folder)
        else:
            fail("unknown check " + check)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
