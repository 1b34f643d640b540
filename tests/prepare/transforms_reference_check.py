#!/usr/bin/env python3
"""The usual F and its F-theory p-value of series transformed by
quorvantelis-prepare (--log, --diff, --log-diff, --pct, --transform all=) and
of samples with missing values left out (--missing omit), prepared in double
precision and tested by quorvantelis, against R's grangertest on the series
R transformed itself, stored in transforms_reference.csv (written by
transforms_reference.R): both to a relative 1e-9.

    transforms_reference_check.py PREPARE PROGRAM WORK_DIR FIXTURE_DIR
"""
import csv
import os
import shutil
import subprocess
import sys

RELATIVE = 1e-9


def run(command, cwd=None):
    """Runs command; returns its failure as text, or None."""
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        return f"{os.path.basename(command[0])}: status {done.returncode}: {done.stderr.strip()[:300]}"
    return None


def usual_f_row(results_path):
    with open(results_path, newline="") as f:
        for row in csv.DictReader(f):
            if row["window"] == "0" and row["statistic"] == "usual_F":
                return float(row["value"]), float(row["p_theory"])
    raise ValueError(f"{results_path}: no usual_F row of the full sample")


def check_case(prepare, program, work, fixtures, number, ref):
    folder = os.path.join(work, str(number))
    failure = run([prepare, os.path.join(fixtures, ref["series"])] + ref["arguments"].split() +
                  ["--numsim", "1", "--precision", "double", "--out", folder])
    failure = failure or run([program, "--threads", "1"], cwd=folder)
    if failure:
        return f"{ref['case']}: {failure}"
    found = usual_f_row(os.path.join(folder, "quorvantelis_results.csv"))
    expected = float(ref["F"]), float(ref["p"])
    problems = [f"{what} {value!r} against R's {r!r}"
                for what, value, r in zip(("F", "p"), found, expected)
                if abs(value - r) > RELATIVE * abs(r)]
    print(f"{ref['case']}: F {found[0]!r} (R {expected[0]!r}), p {found[1]!r} (R {expected[1]!r})")
    return f"{ref['case']}: " + "; ".join(problems) if problems else None


def main():
    prepare, program, work, fixtures = sys.argv[1:5]
    program = os.path.abspath(program)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(fixtures, "transforms_reference.csv"), newline="") as f:
        rows = list(csv.DictReader(f))
    failures = [m for i, r in enumerate(rows) if (m := check_case(prepare, program, work, fixtures, i, r))]
    for message in failures:
        print(message)
    return 1 if failures or not rows else 0


if __name__ == "__main__":
    sys.exit(main())
