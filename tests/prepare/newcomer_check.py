#!/usr/bin/env python3
"""Four workflows as a newcomer runs them, each from a raw CSV to a paper's
table and chart with no step by hand, in the default single precision, every
program run from the folder above the run's own (--out, -C):

  seatbelts  --log-diff on the monthly Seatbelts series, 60-month windows
  eustock    --pct on the EuStock closing prices
  bic        --lags bic --max-lags 8 on the US macro panel
  augment    --augment 1 on the US macro panel

The full sample's usual F is R's to a relative 1e-4 (transforms_reference.csv,
augment_f_reference.csv). The F-theory p-value is the F distribution's tail at
the program's own F to a relative 1e-4, and R's p-value up to what the F's own
difference from R's moves that tail. The order BIC chooses gives the usual F
of a run told that order. Every run's LaTeX table compiles with pdflatex and
its PDF chart rasterises to a page with ink on it.

    newcomer_check.py PREPARE PROGRAM TABLE PLOT WORK_DIR FIXTURE_DIR

Exit status 77 (skipped) without pdflatex, pdftoppm or scipy.
"""
import csv
import os
import shutil
import subprocess
import sys

RELATIVE = 1e-4
NUMSIM = "199"
MACRO = "us_macro_panel_dlog.csv"
LATEX_DOCUMENT = "\\documentclass{article}\n\\usepackage{longtable}\n\\begin{document}\n\\input{%s}\n\\end{document}\n"


class Failure(Exception):
    pass


def run(command, cwd):
    """Runs command in cwd; a failure or a word on standard error is a Failure."""
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if done.returncode != 0 or done.stderr:
        raise Failure(f"{' '.join(command)}: status {done.returncode}: {done.stderr.strip()[:300]}")
    return done.stdout


def read_csv(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def full_sample_usual_f(folder):
    for row in read_csv(os.path.join(folder, "quorvantelis_results.csv")):
        if row["window"] == "0" and row["statistic"] == "usual_F":
            return row
    raise Failure(f"{folder}: no usual_F row of the full sample")


def degrees_of_freedom(folder):
    """The usual F's (numerator, denominator) degrees of freedom from quorvantelis.inp."""
    with open(os.path.join(folder, "quorvantelis.inp")) as f:
        n, numvarreadin, numlag, numcause = (int(line.split()[0]) for line in list(f)[:4])
    return numcause, n - numlag - numvarreadin


def relative_gap(value, reference):
    return abs(value - reference) / abs(reference)


def check_against_r(folder, reference_f, reference_p=None):
    """The usual F against R's and, given R's p-value, the F-theory p-value."""
    from scipy.stats import f as f_distribution

    row = full_sample_usual_f(folder)
    found_f, found_p = float(row["value"]), float(row["p_theory"])
    print(f"  usual F {found_f!r} (R {reference_f!r}, relative {relative_gap(found_f, reference_f):.3g})")
    if relative_gap(found_f, reference_f) > RELATIVE:
        raise Failure(f"usual F {found_f!r} against R's {reference_f!r}")
    if reference_p is None:
        return
    numerator, denominator = degrees_of_freedom(folder)
    tail_here, tail_at_r = (f_distribution.sf(v, numerator, denominator) for v in (found_f, reference_f))
    print(f"  p {found_p!r} (R {reference_p!r}; the F({numerator}, {denominator}) tail {tail_here!r})")
    if relative_gap(tail_at_r, reference_p) > 1e-9:
        raise Failure(f"R's p {reference_p!r} is not the F({numerator}, {denominator}) tail at R's F")
    if relative_gap(found_p, tail_here) > RELATIVE:
        raise Failure(f"p {found_p!r} against the F distribution's {tail_here!r} at the same F")
    if abs(found_p - reference_p) > RELATIVE * reference_p + abs(tail_here - tail_at_r):
        raise Failure(f"p {found_p!r} against R's {reference_p!r}")


def reference_row(fixtures, file_name, key, value):
    rows = [r for r in read_csv(os.path.join(fixtures, file_name)) if r[key] == value]
    if len(rows) != 1:
        raise Failure(f"{file_name}: {len(rows)} rows with {key} {value!r}")
    return rows[0]


def prepared_from_r_case(tools, fixtures, work, folder, case, extra):
    """Prepares the case of transforms_reference.csv as its R script names it."""
    reference = reference_row(fixtures, "transforms_reference.csv", "case", case)
    run([tools["prepare"], os.path.join(fixtures, reference["series"])] + reference["arguments"].split() +
        extra + ["--numsim", NUMSIM, "--out", folder], work)
    return reference


def test_run(tools, work, folder):
    run([tools["program"], "-C", folder], work)


def seatbelts(tools, fixtures, work, folder):
    reference = prepared_from_r_case(tools, fixtures, work, folder, "seatbelts log-diff", ["--window", "60"])
    test_run(tools, work, folder)
    check_against_r(os.path.join(work, folder), float(reference["F"]), float(reference["p"]))


def eustock(tools, fixtures, work, folder):
    reference = prepared_from_r_case(tools, fixtures, work, folder, "eustock pct FTSE on DAX", [])
    test_run(tools, work, folder)
    check_against_r(os.path.join(work, folder), float(reference["F"]), float(reference["p"]))


def chosen_order(folder):
    """The order quorvantelis_lag_selection.csv marks, checked to be BIC's least."""
    rows = read_csv(os.path.join(folder, "quorvantelis_lag_selection.csv"))
    if [r["lags"] for r in rows] != [str(p) for p in range(1, 9)]:
        raise Failure(f"lag selection compares orders {[r['lags'] for r in rows]}, not 1 to 8")
    chosen = [r["lags"] for r in rows if r["chosen"] == "1"]
    least = min(rows, key=lambda r: float(r["bic"]))["lags"]
    if chosen != [least]:
        raise Failure(f"lag selection marks {chosen}, BIC is least at {least}")
    return least


def bic(tools, fixtures, work, folder):
    design = [os.path.join(fixtures, MACRO), "--dependent", "dlcpi", "--cause", "dlm1", "--date", "quarter",
              "--numsim", NUMSIM]
    run([tools["prepare"]] + design + ["--lags", "bic", "--max-lags", "8", "--out", folder], work)
    test_run(tools, work, folder)
    order = chosen_order(os.path.join(work, folder))
    told = folder + "_told"
    run([tools["prepare"]] + design + ["--lags", order, "--out", told], work)
    test_run(tools, work, told)
    chosen_f, told_f = (full_sample_usual_f(os.path.join(work, f))["value"] for f in (folder, told))
    print(f"  BIC chooses {order} lags: usual F {chosen_f}, with --lags {order} {told_f}")
    if chosen_f != told_f:
        raise Failure(f"usual F {chosen_f} with the order BIC chose, {told_f} with --lags {order}")


def augment(tools, fixtures, work, folder):
    case = reference_row(fixtures, "augment_cases.csv", "case", "1")
    run([tools["prepare"], os.path.join(fixtures, MACRO), "--dependent", case["dependent"], "--cause",
         case["causes"], "--lags", case["lags"], "--augment", case["augment"], "--date", "quarter",
         "--numsim", NUMSIM, "--out", folder], work)
    test_run(tools, work, folder)
    reference = reference_row(fixtures, "augment_f_reference.csv", "case", "1")
    check_against_r(os.path.join(work, folder), float(reference["F"]))


def has_ink(pgm_path):
    """Whether a binary greyscale PGM holds a pixel darker than white."""
    with open(pgm_path, "rb") as f:
        data = f.read()
    fields, position = [], 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P5":
        raise Failure(f"{pgm_path}: not a binary PGM")
    pixels = data[position + 1:]
    return len(pixels) > 0 and min(pixels) < int(fields[3])


def table_and_chart(tools, work, folder):
    """The run's LaTeX table in a minimal document, and its chart as PDF."""
    run([tools["table"], "-C", folder, "--format", "latex", "--out", "table.tex"], work)
    document = folder + "_paper.tex"
    with open(os.path.join(work, document), "w") as f:
        f.write(LATEX_DOCUMENT % f"{folder}/table.tex")
    log = run(["pdflatex", "-interaction=nonstopmode", "-halt-on-error", document], work)
    # A table of every window must still fit its pages.
    if "Float too large" in log:
        raise Failure(f"{document}: the table does not fit its page")
    run([tools["plot"], "-C", folder, "--format", "pdf"], work)
    chart = os.path.join(work, folder, "quorvantelis_pvalues.pdf")
    with open(chart, "rb") as f:
        if f.read(5) != b"%PDF-":
            raise Failure(f"{chart}: no PDF")
    page = os.path.join(work, folder + "_page")
    run(["pdftoppm", "-r", "24", "-gray", "-singlefile", chart, page], work)
    if not has_ink(page + ".pgm"):
        raise Failure(f"{chart}: a blank page")


WORKFLOWS = [("seatbelts", seatbelts), ("eustock", eustock), ("bic", bic), ("augment", augment)]


def main():
    prepare, program, table, plot, work, fixtures = sys.argv[1:7]
    tools = {"prepare": os.path.abspath(prepare), "program": os.path.abspath(program),
             "table": os.path.abspath(table), "plot": os.path.abspath(plot)}
    fixtures = os.path.abspath(fixtures)
    missing = [t for t in ("pdflatex", "pdftoppm") if shutil.which(t) is None]
    try:
        import scipy.stats  # noqa: F401
    except ImportError:
        missing.append("scipy")
    if missing:
        print("skipped: no " + ", ".join(missing))
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failures = []
    for name, workflow in WORKFLOWS:
        print(name)
        try:
            workflow(tools, fixtures, work, name)
            table_and_chart(tools, work, name)
        except Failure as failure:
            failures.append(f"{name}: {failure}")
    for message in failures:
        print("FAILED:", message)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
