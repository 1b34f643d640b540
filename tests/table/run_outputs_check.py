"""A prepared run in a folder of its own, run with -C from elsewhere: its
results table carries the periods' labels, its coefficients file the
printout's coefficients under the series' long names, quorvantelis-table's
CSV and markdown hold the results' own numbers, its LaTeX compiles with
pdflatex, and on a terminal the progress line shows and is cleared while the
console's lines stay those of a run without one.

usage: run_outputs_check.py PREPARE QUORVANTELIS TABLE CHICKEGG.csv WORKDIR"""
import csv
import os
import pty
import re
import shutil
import subprocess
import sys

prepare, program, table, data, work = sys.argv[1:6]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
run = os.path.join(work, "run")
subprocess.run([prepare, data, "--dependent", "chicken", "--cause", "egg", "--lags", "2",
                "--date", "year", "--window", "20", "--numsim", "99", "--out", run],
               check=True, capture_output=True)
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def quorvantelis(args, **kw):
    return subprocess.run([program] + args, cwd=work, capture_output=True, **kw)


plain = quorvantelis(["-C", "run"])
check(plain.returncode == 0 and plain.stderr == b"", "a run not on a terminal: %r" % plain.stderr)
console = plain.stdout
with open(os.path.join(run, "quorvantelis_results.csv"), newline="") as f:
    results = list(csv.DictReader(f))
check(list(results[0].keys())[-2:] == ["first_label", "last_label"], "no label columns")
for row in results:
    first, last = int(row["first"]), int(row["last"])
    check(row["first_label"] == str(1931 + first) and row["last_label"] == str(1931 + last),
          "labels of %s" % row)

# The coefficients file against the report's printout of the full sample.
with open(os.path.join(run, "quorvantelis_coefficients.csv"), newline="") as f:
    coefficients = list(csv.DictReader(f))
report = open(os.path.join(run, "quorvantelis.out"), newline="").read()
printed = re.findall(r"^(\S{1,8}) +(-?[\d.]+|\*+) +(-?[\d.]+) +([\d.]+)\r$",
                     report.split("Usual insample test")[0].split("Using data read in")[1], re.M)
full = [c for c in coefficients if c["window"] == "0"]
check([c["regressor"] for c in full] ==
      ["chicken_1", "chicken_2", "const", "egg_1", "egg_2", "chicken_1", "chicken_2", "const"],
      "regressors %s" % [c["regressor"] for c in full])
check(len(printed) == len(full), "printed %d coefficients, the file %d" % (len(printed), len(full)))
for (name, coef, t, sig), c in zip(printed, full):
    if "*" not in coef:
        check(coef == "%.4f" % float(c["coef"]), "coef %s: %s, %s" % (name, coef, c["coef"]))
    check(t == "%.3f" % float(c["t_ratio"]), "t ratio %s: %s, %s" % (name, t, c["t_ratio"]))
    check(abs(float(c["t_ratio"]) - float(c["coef"]) / float(c["std_error"])) <
          1e-5 * abs(float(c["t_ratio"])), "se of %s" % name)
windows = {c["window"] for c in coefficients}
check(len(windows) == 34, "%d samples in the coefficients file" % len(windows))

# quorvantelis-table's numbers are the results table's.
by_key = {(r["window"], r["statistic"]): r for r in results}
out = subprocess.run([table, "-C", "run"], cwd=work, capture_output=True, text=True)
check(out.returncode == 0 and out.stderr == "", "table: %s" % out.stderr)
lines = out.stdout.splitlines()
check(lines[0] == "# H0: egg does not Granger-cause chicken", "caption %r" % lines[0])
rows = list(csv.DictReader([l for l in lines if not l.startswith("#")]))
check(len(rows) == 34, "%d table rows" % len(rows))
for row in rows:
    for statistic in ["usual_F", "F_tau_mean", "F_tau_q50", "MSE_F_5", "MSE_F_100"]:
        r = by_key[(row["window"], statistic)]
        check(row[statistic] == r["value"] and row[statistic + "_p_bootstrap"] == r["p_bootstrap"],
              "table %s %s" % (row["window"], statistic))
    check(row["usual_F_p_F"] == by_key[(row["window"], "usual_F")]["p_theory"], "p_F")
full = subprocess.run([table, "-C", "run", "--full-sample"], cwd=work, capture_output=True,
                      text=True).stdout.splitlines()
check([l for l in full if not l.startswith("#")] == [l for l in lines if not l.startswith("#")][:2],
      "--full-sample: %r" % full[-2:])
check(not any("rolling windows" in l for l in full), "--full-sample names windows")
markdown = subprocess.run([table, "-C", run, "--format", "markdown", "--statistics", "usual_F"],
                          capture_output=True, text=True).stdout.splitlines()
for line in markdown[4:]:
    cells = [c.strip() for c in line.strip("|").split("|")]
    r = by_key[(cells[0], "usual_F")]
    check(cells[3:6] == [r["value"], r["p_bootstrap"], r["p_theory"]], "markdown %s" % line)

# The LaTeX table in a minimal document.
latex = subprocess.run([table, "-C", run, "--format", "latex", "--out", "table.tex"],
                       capture_output=True, text=True)
check(latex.returncode == 0, "latex: %s" % latex.stderr)
with open(os.path.join(work, "paper.tex"), "w") as f:
    f.write("\\documentclass{article}\n\\begin{document}\n\\input{run/table.tex}\n"
            "\\end{document}\n")
pdf = subprocess.run(["pdflatex", "-interaction=nonstopmode", "-halt-on-error", "paper.tex"],
                     cwd=work, capture_output=True, text=True)
check(pdf.returncode == 0 and os.path.exists(os.path.join(work, "paper.pdf")),
      "pdflatex: %s" % pdf.stdout[-2000:])

# On a terminal: standard error is the pseudo-terminal, standard output a file.
master, slave = pty.openpty()
with open(os.path.join(work, "tty.out"), "wb") as stdout:
    tty = subprocess.Popen([program, "-C", "run"], cwd=work, stdout=stdout, stderr=slave)
os.close(slave)
seen = b""
while True:
    try:
        chunk = os.read(master, 4096)
    except OSError:
        break
    if not chunk:
        break
    seen += chunk
check(tty.wait() == 0, "run on a terminal")
check(re.search(rb"\r\x1b\[Kquorvantelis: window \d+ of 33, \d+ of 34 samples done", seen)
      is not None, "no progress line: %r" % seen[:300])
check(seen.endswith(b"\r\x1b[K"), "progress line not cleared: %r" % seen[-100:])
check(b"\n" not in seen, "progress wrote whole lines: %r" % seen[:300])
check(open(os.path.join(work, "tty.out"), "rb").read() == console, "console differs on a terminal")

missing = quorvantelis(["-C", "no_such_folder"])
check(missing.returncode == 2 and missing.stderr ==
      b"quorvantelis: no_such_folder: cannot run there: No such file or directory\n",
      "missing folder: %d %r" % (missing.returncode, missing.stderr))
for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
