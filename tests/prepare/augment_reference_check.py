#!/usr/bin/env python3
"""The usual F of every case of augment_cases.csv, prepared by
quorvantelis-prepare --augment on the US macro panel and tested by
quorvantelis in both precisions, against R's anova() of the two lm() fits
with the augmentation lags in both (augment_f_reference.csv): to a relative
1e-4 in single precision and 1e-9 in double.

    augment_reference_check.py PREPARE PROGRAM WORK_DIR FIXTURE_DIR
"""
import csv
import os
import shutil
import subprocess
import sys

F_RELATIVE = {"single": 1e-4, "double": 1e-9}


def run_quietly(command, cwd=None):
    """Runs command; returns its failure as text, or None."""
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if done.returncode != 0 or done.stderr:
        return f"{os.path.basename(command[0])}: status {done.returncode}: {done.stderr.strip()[:200]}"
    return None


def usual_f(results_path):
    with open(results_path, newline="") as f:
        for row in csv.DictReader(f):
            if row["window"] == "0" and row["statistic"] == "usual_F":
                return float(row["value"])
    raise ValueError(f"{results_path}: no usual_F row of the full sample")


def prepare_command(prepare, fixtures, case, precision, folder):
    command = [prepare, os.path.join(fixtures, "us_macro_panel_dlog.csv"),
               "--dependent", case["dependent"], "--cause", case["causes"].replace("+", ","),
               "--lags", case["lags"], "--augment", case["augment"], "--date", "quarter",
               "--numsim", "1", "--precision", precision, "--out", folder]
    if case["cause_lags"]:
        command += ["--cause-lags", case["cause_lags"]]
    if case["exog"]:
        command += ["--exog", case["exog"]]
    if case["constant"] == "0":
        command.append("--no-constant")
    return command


def check(prepare, program, work, fixtures, case, reference, precision):
    name = f"case {case['case']} ({case['causes']} -> {case['dependent']}), {precision}"
    folder = os.path.join(work, f"{case['case']}-{precision}")
    failure = run_quietly(prepare_command(prepare, fixtures, case, precision, folder))
    failure = failure or run_quietly([program, "--threads", "1"], cwd=folder)
    if failure:
        return f"{name}: {failure}"
    found, expected = usual_f(os.path.join(folder, "quorvantelis_results.csv")), float(reference["F"])
    relative = abs(found - expected) / abs(expected)
    print(f"{name}: F {found!r}, R's {expected!r}, relative difference {relative:.3g}")
    if relative > F_RELATIVE[precision]:
        return f"{name}: F {found!r} against R's {expected!r}"
    return None


def main():
    prepare, program, work, fixtures = sys.argv[1:5]
    program = os.path.abspath(program)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    with open(os.path.join(fixtures, "augment_cases.csv"), newline="") as f:
        cases = list(csv.DictReader(f))
    with open(os.path.join(fixtures, "augment_f_reference.csv"), newline="") as f:
        references = {row["case"]: row for row in csv.DictReader(f)}
    failures = [message for case in cases for precision in F_RELATIVE
                if (message := check(prepare, program, work, fixtures, case,
                                     references[case["case"]], precision))]
    for message in failures:
        print(message)
    return 1 if failures or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
