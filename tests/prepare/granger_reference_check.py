#!/usr/bin/env python3
"""The usual F and its F-theory p-value of every ordered pair of three public
panels, prepared by quorvantelis-prepare --precision double and tested by
quorvantelis, against R's grangertest(y ~ x, order = p) stored in
tests/numeric/granger_f_reference.csv: the F to a relative 1e-9, the p-value
to an absolute 1e-10.

    granger_reference_check.py PREPARE PROGRAM WORK_DIR REFERENCE.csv PANEL_DIR
"""
import concurrent.futures
import csv
import os
import shutil
import subprocess
import sys

# The column that labels each panel's periods.
DATE_COLUMNS = {"eustock_returns": "day", "seatbelts": "month", "us_macro_panel_dlog": "quarter"}
F_RELATIVE = 1e-9
P_ABSOLUTE = 1e-10


def run_quietly(command, cwd=None):
    """Runs command; returns its failure as text, or None."""
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if done.returncode != 0 or done.stderr:
        return f"{os.path.basename(command[0])}: status {done.returncode}: {done.stderr.strip()[:200]}"
    return None


def usual_f_row(results_path):
    with open(results_path, newline="") as f:
        for row in csv.DictReader(f):
            if row["window"] == "0" and row["statistic"] == "usual_F":
                return float(row["value"]), float(row["p_theory"])
    raise ValueError(f"{results_path}: no usual_F row of the full sample")


def check_pair(prepare, program, work, panels, ref):
    name = f"{ref['panel']}-{ref['order']}-{ref['dependent']}-{ref['cause']}"
    folder = os.path.join(work, name)
    failure = run_quietly([prepare, os.path.join(panels, ref["panel"] + ".csv"),
                           "--dependent", ref["dependent"], "--cause", ref["cause"],
                           "--lags", ref["order"], "--date", DATE_COLUMNS[ref["panel"]],
                           "--numsim", "1", "--precision", "double", "--out", folder])
    failure = failure or run_quietly([program, "--threads", "1"], cwd=folder)
    if failure:
        return f"{name}: {failure}", 0.0, 0.0
    f_value, p_value = usual_f_row(os.path.join(folder, "quorvantelis_results.csv"))
    r_f, r_p = float(ref["F"]), float(ref["p"])
    problems = []
    if abs(f_value - r_f) > F_RELATIVE * abs(r_f):
        problems.append(f"F {f_value!r} against R's {r_f!r}")
    if abs(p_value - r_p) > P_ABSOLUTE:
        problems.append(f"p {p_value!r} against R's {r_p!r}")
    shutil.rmtree(folder)
    message = f"{name}: " + "; ".join(problems) if problems else None
    return message, abs(f_value - r_f) / abs(r_f), abs(p_value - r_p)


def main():
    prepare, program, work, reference, panels = sys.argv[1:6]
    program = os.path.abspath(program)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(reference, newline="") as f:
        rows = list(csv.DictReader(f))
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        checked = list(pool.map(lambda r: check_pair(prepare, program, work, panels, r), rows))
    failures = [message for message, _, _ in checked if message]
    for message in failures:
        print(message)
    print(f"{len(rows) - len(failures)} of {len(rows)} pairs agree with R; largest differences: "
          f"F {max(c[1] for c in checked):.3g} relative, p {max(c[2] for c in checked):.3g}")
    return 1 if failures or not rows else 0


if __name__ == "__main__":
    sys.exit(main())
