"""The Python module against the programs: quorvantelis-prepare and
quorvantelis (quorvantelis-pairs, quorvantelis-plot) run in a folder on the
same series give the same tables, value for value, the same report but for
its time stamps, and the same refusals word for word."""

import csv
import math
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import threading
import time

import pandas as pd
import pytest

import quorvantelis

BUILD = os.environ["QUORVANTELIS_BUILD"]
SOURCE = os.environ["QUORVANTELIS_SOURCE"]
CHICKEGG = os.path.join(SOURCE, "tests", "prepare", "chickegg.csv")
# Numbers with all their digits, which a decimal of fewer would change.
RETURNS = os.path.join(SOURCE, "tests", "prepare", "eustock_returns.csv")


def program(name):
    return os.path.join(BUILD, name)


def run(args, cwd):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True, stdin=subprocess.DEVNULL)


def bits(x):
    return struct.pack("<d", x)


def file_table(path):
    """A table the programs write, each number the double its text reads as."""
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    return rows[0], rows[1:]


def expect_same_table(frame, path):
    header, rows = file_table(path)
    assert list(frame.columns) == header
    assert len(frame) == len(rows)
    for column, name in enumerate(header):
        values = frame[name].tolist()
        for i, row in enumerate(rows):
            text, got = row[column], values[i]
            if isinstance(got, str):
                assert got == text, (name, i)
            elif isinstance(got, int):
                assert got == int(text), (name, i)
            else:
                want = float(text) if text else math.nan
                assert bits(got) == bits(want), (name, i, got, text)


def without_time_stamps(report):
    return re.sub(r"(Run (Started|Ended) at: \(HHMM:SS:hh\) |Current Date: \(MM/DD/YYYY\) )\S+",
                  r"\1", report)


def read(path):
    with open(path, newline="") as f:
        return f.read()


@pytest.fixture
def chickegg():
    return pd.read_csv(CHICKEGG)


def programs_run(tmp_path, arguments, series=CHICKEGG,
                 design=("--dependent", "chicken", "--cause", "egg", "--date", "year")):
    prepared = run([program("quorvantelis-prepare"), series] + list(design) + arguments,
                   tmp_path)
    assert prepared.returncode == 0, prepared.stderr
    tested = run([program("quorvantelis"), "--threads", "2"], tmp_path)
    assert tested.returncode == 0, tested.stderr
    return prepared


RUNS = [
    ("single", ["--lags", "3", "--window", "30", "--numsim", "199"],
     dict(lags=3, window=30, numsim=199)),
    ("double", ["--lags", "3", "--window", "30", "--numsim", "199", "--precision", "double"],
     dict(lags=3, window=30, numsim=199, precision="double")),
    ("wild", ["--lags", "2", "--cause-lags", "1", "--numsim", "99", "--wild", "--seed", "7"],
     dict(lags=2, cause_lags=1, numsim=99, wild=True, seed=7)),
]


@pytest.mark.parametrize("name,arguments,options", RUNS, ids=[r[0] for r in RUNS])
def test_results_report_and_design_are_the_programs(tmp_path, chickegg, name, arguments,
                                                    options):
    prepared = programs_run(tmp_path, arguments)
    r = quorvantelis.granger(chickegg, "chicken", "egg", date="year", threads=3, **options)
    expect_same_table(r.results, tmp_path / "quorvantelis_results.csv")
    assert list(r.results.columns[-2:]) == ["first_label", "last_label"]
    assert r.results_text == read(tmp_path / "quorvantelis_results.csv")
    expect_same_table(r.coefficients, tmp_path / "quorvantelis_coefficients.csv")
    report = read(tmp_path / "quorvantelis.out")
    assert without_time_stamps(r.report) == without_time_stamps(report)
    assert without_time_stamps(report) != report
    assert r.design == prepared.stdout
    usual = r.results.iloc[0]
    assert usual.statistic == "usual_F"
    assert bits(r.usual_f) == bits(usual.value)
    assert bits(r.p_bootstrap) == bits(usual.p_bootstrap)
    assert bits(r.p_theory) == bits(usual.p_theory)


@pytest.mark.parametrize("threads", [1, None])
def test_the_shipped_example_is_the_programs(tmp_path, threads):
    """scripts/run-example.sh's run, in process."""
    example = os.path.join(SOURCE, "examples", "chickegg_logs.csv")
    programs_run(tmp_path, ["--lags", "2", "--window", "40", "--numsim", "500"], series=example,
                 design=("--dependent", "lnchick", "--cause", "lnegg", "--date", "year"))
    r = quorvantelis.granger(pd.read_csv(example), "lnchick", "lnegg", lags=2, date="year",
                             window=40, numsim=500, threads=threads)
    expect_same_table(r.results, tmp_path / "quorvantelis_results.csv")


def test_every_digit_of_the_data_reaches_the_test(tmp_path):
    programs_run(tmp_path, ["--lags", "2", "--numsim", "49"], RETURNS,
                 ("--dependent", "DAX", "--cause", "SMI", "--date", "day"))
    # The file's numbers as the programs read them: correctly rounded.
    returns = pd.read_csv(RETURNS, float_precision="round_trip")
    r = quorvantelis.granger(returns, "DAX", "SMI", 2, date="day", numsim=49)
    expect_same_table(r.results, tmp_path / "quorvantelis_results.csv")
    assert without_time_stamps(r.report) == without_time_stamps(
        read(tmp_path / "quorvantelis.out"))


def test_results_are_built_when_first_asked_for(chickegg):
    r = quorvantelis.granger(chickegg, "chicken", "egg", 2, date="year", numsim=19)
    assert r._results is None
    assert r.results is r.results


def test_a_dict_of_arrays_is_a_data_frame(chickegg):
    kwargs = dict(numsim=49, window=30, date="year")
    frame = quorvantelis.granger(chickegg, "chicken", ["egg"], 2, **kwargs)
    as_dict = quorvantelis.granger({k: chickegg[k].to_numpy() for k in chickegg},
                                   "chicken", "egg", 2, **kwargs)
    assert frame.results_text == as_dict.results_text
    assert without_time_stamps(frame.report) == without_time_stamps(as_dict.report)


def test_run_design_is_the_program_on_its_data_file(tmp_path):
    programs_run(tmp_path, ["--lags", "3", "--window", "30", "--numsim", "199"])
    # The data file alone, without the labels and names beside it.
    for name in ("quorvantelis_periods.csv", "quorvantelis_names.csv"):
        os.remove(tmp_path / name)
    assert run([program("quorvantelis"), "--threads", "2"], tmp_path).returncode == 0
    data = pd.read_csv(tmp_path / "quorvantelis_data.csv", float_precision="round_trip")
    names = list(data.columns)
    r = quorvantelis.run_design(data[names[0]].to_numpy(), data[names[1:]].to_numpy(), names,
                                numlag=3, numcause=3, window=30, numsim=199)
    expect_same_table(r.results, tmp_path / "quorvantelis_results.csv")
    assert without_time_stamps(r.report) == without_time_stamps(
        read(tmp_path / "quorvantelis.out"))


# Golden designs as their data files hold them: a constant and one cause,
# three causes under the wild bootstrap with windows, and no constant with an
# exogenous column and lags from the bootstrap's draws.
GOLDEN = ["const_lag3_cause1", "const_lag3_cause3_wild_windows", "noconst_lag2_exog_lagdep0"]


def golden_design(case):
    """The parameter file's first twelve numbers, and the data file's names and columns."""
    folder = os.path.join(SOURCE, "tests", "golden", "cases", case)
    with open(os.path.join(folder, "quorvantelis.inp")) as f:
        keys = ["n", "numvarreadin", "numlag", "numcause", "numsim", "numsimprint", "numdataprint",
                "iwild", "mindf", "iseed", "ilagdep", "lengthwindow"]
        p = dict(zip(keys, (int(line.split()[0]) for line in f)))
    with open(os.path.join(folder, "quorvantelis_data.csv")) as f:
        rows = [[field.strip("'") for field in re.split(r"[,\s]+", line.strip())]
                for line in f if line.strip()]
    names, values = rows[0], [[float(v) for v in row] for row in rows[1:p["n"] + 1]]
    return folder, p, names, values


@pytest.mark.parametrize("case", GOLDEN)
@pytest.mark.parametrize("threads", [1, None])
def test_run_design_on_golden_designs_is_the_program(case, threads):
    folder, p, names, values = golden_design(case)
    y = [row[0] for row in values]
    x = [row[1:] for row in values]
    # A window longer than the sample asks for the full sample alone.
    window = p["lengthwindow"] if p["lengthwindow"] <= p["n"] else None
    r = quorvantelis.run_design(y, x, names, p["numlag"], p["numcause"], window=window,
                                numsim=p["numsim"], wild=p["iwild"] == 1, seed=p["iseed"],
                                mindf=p["mindf"], lags_from_draws=p["ilagdep"] == 0,
                                threads=threads)
    expect_same_table(r.results, os.path.join(folder, "expected", "quorvantelis_results.csv"))


REFUSALS = [
    ("no such cause", ["--cause", "nosuch", "--lags", "2"], dict(cause="nosuch", lags=2)),
    ("window too long", ["--cause", "egg", "--lags", "2", "--window", "90"],
     dict(cause="egg", lags=2, window=90)),
    ("too many lags", ["--cause", "egg", "--lags", "30"], dict(cause="egg", lags=30)),
    ("no such date", ["--cause", "egg", "--lags", "2", "--date", "when"],
     dict(cause="egg", lags=2, date="when")),
]


@pytest.mark.parametrize("name,arguments,options", REFUSALS, ids=[r[0] for r in REFUSALS])
def test_a_mistake_is_a_value_error_with_the_programs_line(tmp_path, chickegg, name,
                                                           arguments, options):
    # The series file under the name the module's messages give the data.
    shutil.copy(CHICKEGG, tmp_path / "data")
    date = [] if "--date" in arguments else ["--date", "year"]
    refused = run([program("quorvantelis-prepare"), "data", "--dependent", "chicken"] + date
                  + arguments, tmp_path)
    assert refused.returncode != 0
    assert refused.stderr.startswith("quorvantelis-prepare: ")
    line = refused.stderr[len("quorvantelis-prepare: "):].rstrip("\n")
    with pytest.raises(ValueError) as raised:
        quorvantelis.granger(chickegg, "chicken", **dict(dict(date="year"), **options))
    assert str(raised.value) == line


# The options the command line's own rules read, each as the program takes it.
PREPARATIONS = [
    ("transform", ["--lags", "2", "--log-diff", "chicken,egg", "--numsim", "49"],
     dict(lags=2, transform={"chicken": "log-diff", "egg": "log-diff"}, numsim=49)),
    ("transform all", ["--lags", "2", "--transform", "all=pct", "--numsim", "49"],
     dict(lags=2, transform="all=pct", numsim=49)),
    ("augment", ["--lags", "2", "--augment", "1", "--numsim", "49"],
     dict(lags=2, augment=1, numsim=49)),
    ("lags by criterion", ["--lags", "bic", "--max-lags", "4", "--numsim", "49"],
     dict(lags="bic", max_lags=4, numsim=49)),
    ("missing omitted", ["--lags", "2", "--missing", "omit", "--numsim", "49"],
     dict(lags=2, missing="omit", numsim=49)),
]


@pytest.mark.parametrize("name,arguments,options", PREPARATIONS,
                         ids=[r[0] for r in PREPARATIONS])
def test_preparation_options_mean_what_the_programs_do(tmp_path, chickegg, name, arguments,
                                                       options):
    series = chickegg.copy()
    if "missing" in options:
        series.loc[20, "egg"] = math.nan
    series.to_csv(tmp_path / "series.csv", index=False)
    prepared = programs_run(tmp_path, arguments, str(tmp_path / "series.csv"))
    r = quorvantelis.granger(series, "chicken", "egg", date="year", **options)
    assert r.design == prepared.stdout
    assert r.results_text == read(tmp_path / "quorvantelis_results.csv")
    assert without_time_stamps(r.report) == without_time_stamps(
        read(tmp_path / "quorvantelis.out"))


def test_an_option_the_program_refuses_is_its_line(chickegg):
    with pytest.raises(ValueError, match="--lags aic needs --max-lags M"):
        quorvantelis.granger(chickegg, "chicken", "egg", "aic", date="year")
    with pytest.raises(ValueError, match="--transform takes all=log"):
        quorvantelis.granger(chickegg, "chicken", "egg", 2, date="year", transform="sqrt")
    with pytest.raises(ValueError, match="--missing takes omit or stop"):
        quorvantelis.granger(chickegg, "chicken", "egg", 2, date="year", missing="drop")
    with pytest.raises(ValueError):
        quorvantelis.granger(chickegg, "chicken", "egg", "lots", date="year")


def test_summary_and_table_are_quorvantelis_tables(tmp_path, chickegg):
    programs_run(tmp_path, ["--lags", "3", "--window", "30", "--numsim", "99"])
    r = quorvantelis.granger(chickegg, "chicken", "egg", 3, date="year", window=30, numsim=99)
    for format in ("csv", "latex"):
        table = run([program("quorvantelis-table"), "--format", format], tmp_path)
        assert table.returncode == 0, table.stderr
        assert r.table(format) == table.stdout
    lines = r.table().splitlines()
    header = [line[2:] for line in lines if line.startswith("# ")]
    rows = list(csv.reader(line for line in lines if not line.startswith("# ")))
    assert r.summary.attrs["header"] == header
    assert list(r.summary.columns) == rows[0]
    assert len(r.summary) == len(rows) - 1 == 1 + 51 - 30 + 1
    for i, row in enumerate(rows[1:]):
        assert [str(v) for v in r.summary.iloc[i, :3]] == row[:3]
        for j, text in enumerate(row[3:], start=3):
            assert bits(float(r.summary.iloc[i, j])) == bits(float(text) if text else math.nan)


def test_prints_nothing_unless_verbose(capfd, chickegg):
    quorvantelis.granger(chickegg, "chicken", "egg", 2, date="year", numsim=1999)
    assert capfd.readouterr() == ("", "")
    quorvantelis.granger(chickegg, "chicken", "egg", 2, date="year", numsim=1999, verbose=True)
    assert "working on simulation  1000 out of  1999" in capfd.readouterr().out


# A process whose address space has room for its series and their copy, but
# not for the table of their texts that the preparation reads.
MEMORY_SHORT = """
import resource, sys
import numpy as np
import quorvantelis
n = 5_000_000
data = {"y": np.arange(float(n)), "x": np.ones(n)}
with open("/proc/self/status") as f:
    size = next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmSize:"))
resource.setrlimit(resource.RLIMIT_AS, (size + 200 * 2**20, resource.RLIM_INFINITY))
try:
    quorvantelis.granger(data, "y", "x", 1, numsim=9)
except MemoryError:
    sys.exit(0)
sys.exit(1)
"""


def test_running_out_of_memory_is_a_memory_error():
    ran = subprocess.run([sys.executable, "-c", MEMORY_SHORT], capture_output=True, text=True)
    assert ran.returncode == 0, ran.stderr


def test_ctrl_c_stops_a_long_run(chickegg):
    main = threading.get_ident()
    timer = threading.Timer(0.3, lambda: signal.pthread_kill(main, signal.SIGINT))
    started = time.monotonic()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        quorvantelis.granger(chickegg, "chicken", "egg", 3, date="year", window=30,
                             numsim=99999, threads=2)
    timer.join()
    # Raised within a second of the signal.
    assert time.monotonic() - started < 0.3 + 1.0


def test_other_threads_run_while_a_test_does(chickegg):
    stamps = []
    stop = threading.Event()

    def tick():
        while not stop.wait(0.005):
            stamps.append(time.monotonic())

    ticker = threading.Thread(target=tick)
    ticker.start()
    started = time.monotonic()
    quorvantelis.granger(chickegg, "chicken", "egg", 3, date="year", window=30, numsim=1999,
                         threads=1)
    ended = time.monotonic()
    stop.set()
    ticker.join()
    # A thread holding the interpreter would let none in its middle half.
    quarter = (ended - started) / 4
    assert quarter > 0.02
    assert any(started + quarter < s < ended - quarter for s in stamps)


def report_span(report):
    """When the report's run started and ended, in seconds of its day."""
    def seconds(stamp):
        clock, rest = stamp.split(":", 1)
        return 3600 * int(clock[:2]) + 60 * int(clock[2:]) + float(rest)

    stamps = re.findall(r"Run (?:Started|Ended) at: \(HHMM:SS:hh\) (\S+)\r?\nCurrent Date: "
                        r"\(MM/DD/YYYY\) (\S+)", report)
    assert len(stamps) == 2
    assert stamps[0][1] == stamps[1][1], "the runs crossed midnight"
    return seconds(stamps[0][0]), seconds(stamps[1][0])


def test_two_threads_test_at_once(chickegg):
    # Each report's clock says when its test ran: tests that took turns with
    # the interpreter would run one after the other.
    reports = [None, None]
    start = threading.Barrier(2)

    def test(i):
        start.wait()
        reports[i] = quorvantelis.granger(chickegg, "chicken", "egg", 3, date="year",
                                          window=30, numsim=1999, threads=1).report

    threads = [threading.Thread(target=test, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    spans = [report_span(r) for r in reports]
    assert max(s[0] for s in spans) < min(s[1] for s in spans), spans


@pytest.mark.parametrize("function, kind", [(quorvantelis.granger, "PrepareOptions"),
                                            (quorvantelis.pairs, "PairsOptions")])
def test_the_cores_options_start_at_the_functions_defaults(function, kind):
    # The options the functions leave at their defaults are not set at all.
    import inspect

    defaults = {name: p.default for name, p in inspect.signature(function).parameters.items()
                if p.kind == p.KEYWORD_ONLY}
    core = getattr(quorvantelis._core, kind)()
    for name in ("cause_lags", "window", "numsim", "wild", "seed", "mindf",
                 "lags_from_draws", "precision", "constant"):
        assert getattr(core, name) == defaults[name], name
    assert core.exog == [] and defaults["exog"] is None
    assert core.date == "" and defaults["date"] is None


def test_repr_states_the_null_and_the_tests(chickegg):
    r = quorvantelis.granger(chickegg, "chicken", "egg", 3, date="year", numsim=199)
    text = repr(r)
    assert "H0: egg does not Granger-cause chicken" in text
    assert "periods 1933 to 1983, n 51, 199 bootstrap samples" in text
    assert f"usual F = {r.usual_f:.4f}, p-value F theory = {r.p_theory:.4f}, " \
           f"bootstrap = {r.p_bootstrap:.4f}" in text
    two = quorvantelis.granger(chickegg, "chicken", ["egg", "year"], 1, numsim=19)
    assert "H0: egg and year do not Granger-cause chicken" in repr(two)


def test_pairs_is_quorvantelis_pairs(tmp_path, chickegg):
    ran = run([program("quorvantelis-pairs"), CHICKEGG, "--lags", "2", "--date", "year",
               "--numsim", "49", "--window", "30", "--adjust", "holm", "--out", "out"], tmp_path)
    assert ran.returncode == 0, ran.stderr
    table = quorvantelis.pairs(chickegg, 2, date="year", numsim=49, window=30, adjust="holm")
    expect_same_table(table, tmp_path / "out" / "pairs_results.csv")


MACRO_PANEL = os.path.join(SOURCE, "tests", "prepare", "us_macro_panel_dlog.csv")


def macro_panel_screen(tmp_path):
    """quorvantelis-pairs' results table of the macro panel at order 2, without
    a bootstrap."""
    ran = run([program("quorvantelis-pairs"), MACRO_PANEL, "--lags", "2", "--date", "quarter",
               "--numsim", "0", "--out", "out"], tmp_path)
    assert ran.returncode == 0, ran.stderr
    return tmp_path / "out" / "pairs_results.csv"


def test_pairs_screen_of_the_macro_panel_is_quorvantelis_pairs(tmp_path):
    results = macro_panel_screen(tmp_path)
    table = quorvantelis.pairs(pd.read_csv(MACRO_PANEL), 2, date="quarter", numsim=0)
    assert len(table) == 56
    expect_same_table(table, results)


def test_granger_without_bootstrap_is_the_pairs_screen(tmp_path):
    header, rows = file_table(macro_panel_screen(tmp_path))
    data = pd.read_csv(MACRO_PANEL)
    columns = {name: i for i, name in enumerate(header)}
    for row in rows:
        r = quorvantelis.granger(data, row[0], row[1], 2, date="quarter", numsim=0)
        assert bits(r.usual_f) == bits(float(row[columns["value"]])), row
        assert bits(r.p_theory) == bits(float(row[columns["p_theory"]])), row
        assert math.isnan(r.p_bootstrap)
        assert r.results.value.tolist() == [float(row[columns["value"]])]
        assert r.report is None and r.coefficients is None
    with pytest.raises(ValueError, match="numsim 0 does not form"):
        r.table()
    assert "no bootstrap" in repr(r)


def test_columns_read_alone_are_refused_as_all_of_them(chickegg):
    # Two names that are one once their blanks are trimmed: every column goes
    # to the preparation, which names both.
    twice = chickegg.assign(**{" egg": chickegg.egg})
    lines = []
    for numsim in (0, 19):
        with pytest.raises(ValueError) as refused:
            quorvantelis.granger(twice, "chicken", "egg", 2, date="year", numsim=numsim)
        lines.append(str(refused.value))
    assert "both named" in lines[0] and lines[0] == lines[1]
    # A period column unused but for the warning that points it out.
    with pytest.warns(RuntimeWarning, match="column 'year' looks like the periods' labels"):
        quorvantelis.granger(chickegg, "chicken", "egg", 2, numsim=0)


def test_plot_writes_quorvantelis_plots_chart(tmp_path, chickegg):
    programs_run(tmp_path, ["--lags", "3", "--window", "30", "--numsim", "199"])
    assert run([program("quorvantelis-plot")], tmp_path).returncode == 0
    r = quorvantelis.granger(chickegg, "chicken", "egg", 3, date="year", window=30, numsim=199)
    quorvantelis.plot(r, tmp_path / "chart.svg")
    assert read(tmp_path / "chart.svg") == read(tmp_path / "quorvantelis_pvalues.svg")
    quorvantelis.plot(r, tmp_path / "chart", format="pdf")
    with open(tmp_path / "chart", "rb") as f:
        assert f.read(5) == b"%PDF-"
    with pytest.raises(ValueError):
        quorvantelis.plot(r, tmp_path / "chart.gif", format="gif")
