#!/usr/bin/env python3
"""Writes the inputs of the golden cases: quorvantelis.inp and
quorvantelis_data.csv in cases/NAME/ for every design of CASES below.

    make_cases.py [--out DIR]   write the inputs (DIR defaults to cases/ here)
    make_cases.py --check [DIR] exit 1 if any stored input differs from what
                                this script writes

Only the inputs are written; the expected outputs come from
record_expected.sh. The series are simulated with a generator of this
script's own (splitmix64, normal deviates as a sum of twelve uniforms), so
that only exact IEEE additions and multiplications go into the values and the
files come out the same on every machine and Python version. Values are
written as repr() of the double, which reads back exactly.

Every series is simulated over a burn-in, the p periods before the sample
and the n periods of the sample; lag columns are the preceding values of the
same series (x(t, j) = y(t - j)), never zeros or copies, except in the one
case that copies a lag on purpose. One case copies the inputs prepared from
real data under tests/driver/.
"""

import argparse
import os
import sys

MASK64 = (1 << 64) - 1


class SplitMix64:
    def __init__(self, seed):
        self.state = seed & MASK64

    def next_u64(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK64
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK64
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK64
        return z ^ (z >> 31)

    def uniform(self):
        """A double in [0, 1) with 53 random bits."""
        return (self.next_u64() >> 11) * (1.0 / 9007199254740992.0)

    def normal(self):
        """Approximately N(0, 1): the sum of twelve uniforms less 6."""
        total = 0.0
        for _ in range(12):
            total += self.uniform()
        return total - 6.0


def lagged(series, j):
    """series[-j] once the series is that long, else 0 (burn-in start)."""
    return series[-j] if len(series) >= j else 0.0


class Design:
    """One golden case.

    y_eq(t, y, x, e) and x_eq(t, x, u) give the value of y and x at period t
    (1 .. n in the sample, lower before it) from the values before t (lists,
    latest last) and the shocks e, u. The series start from y0 and x0. exog is a list of
    (name, column(t)) for the regressors between the lags and the causing
    variables; the causing variables are the lags 1 .. numcause of x, or the
    lags listed in cause_lags (a lag listed twice gives two equal columns).
    copy_lag makes lag column 2 a copy of lag column 1.
    """

    def __init__(self, name, n, numlag, exog, numcause, y_eq, x_eq, seed,
                 numsim, iwild, mindf, iseed, ilagdep, lengthwindow,
                 numdataprint=5, burn=100, separator=",", rows=None,
                 x0=0.0, y0=0.0, cause_lags=None, copy_lag=False):
        self.name = name
        self.n = n
        self.numlag = numlag
        self.exog = exog
        self.numcause = numcause
        self.y_eq = y_eq
        self.x_eq = x_eq
        self.seed = seed
        self.burn = burn
        self.separator = separator
        self.rows = n if rows is None else rows
        self.x0 = x0
        self.y0 = y0
        self.cause_lags = cause_lags or list(range(1, numcause + 1))
        self.copy_lag = copy_lag
        numvarreadin = len(exog) + numcause
        self.records = [
            (n, "n: sample length"),
            (numvarreadin, "numvarreadin: columns besides the lags"),
            (numlag, "numlag: lagged dependent variables"),
            (numcause, "numcause: putative causing variables"),
            (numsim, "numsim: bootstrap samples"),
            (0, "numsimprint"),
            (numdataprint, "numdataprint: first rows shown"),
            (iwild, "iwild: 1 wild, 0 ordinary bootstrap"),
            (mindf, "mindf: least dfs in either part of a split"),
            (iseed, "iseed: seed"),
            (ilagdep, "ilagdep: 1 starting data, 0 bootstrap draws"),
            (lengthwindow, "lengthwindow: rolling window length"),
        ]

    def simulate(self):
        """y and x over the p periods before the sample and the sample."""
        p = max(self.numlag, self.numcause)
        shocks = SplitMix64(self.seed)
        y, x = [], []
        total = self.burn + p + self.n
        for s in range(total):
            t = s - self.burn - p + 1
            e = shocks.normal()
            u = shocks.normal()
            if s == 0:
                x.append(self.x0)
                y.append(self.y0)
                continue
            x.append(self.x_eq(t, x, u))
            y.append(self.y_eq(t, y, x[:-1], e))
        return y[self.burn:], x[self.burn:], p

    def data_file(self):
        y, x, p = self.simulate()
        names = ["y"] + ["y_%d" % j for j in range(1, self.numlag + 1)]
        names += [name for name, _ in self.exog]
        names += ["x_%d%s" % (j, "" if self.cause_lags.index(j) == i else "copy")
                  for i, j in enumerate(self.cause_lags)]
        lines = [self.separator.join("'%s'" % name for name in names)]
        for t in range(1, self.rows + 1):
            s = p + t - 1
            lags = [y[s - j] for j in range(1, self.numlag + 1)]
            if self.copy_lag:
                lags[1] = lags[0]
            row = [y[s]] + lags
            row += [column(t) for _, column in self.exog]
            row += [x[s - j] for j in self.cause_lags]
            lines.append(self.separator.join(repr(float(v)) for v in row))
        return "\n".join(lines) + "\n"

    def parameter_file(self):
        return "".join("%5d %s\n" % (value, text) for value, text in self.records)

    def files(self):
        return {
            "quorvantelis.inp": self.parameter_file(),
            "quorvantelis_data.csv": self.data_file(),
        }


CONST = ("const", lambda t: 1.0)


def step_at(t0):
    """0 up to period t0, 1 after it."""
    return ("step", lambda t: 0.0 if t <= t0 else 1.0)


def pulse(first, last):
    """1 in periods first .. last, 0 elsewhere."""
    return ("pulse", lambda t: 1.0 if first <= t <= last else 0.0)


class CopiedCase:
    """A case whose inputs are files kept elsewhere in the tests."""

    def __init__(self, name, folder):
        self.name = name
        self.folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", folder)

    def files(self):
        texts = {}
        for name in ("quorvantelis.inp", "quorvantelis_data.csv"):
            with open(os.path.join(self.folder, name), newline="") as f:
                texts[name] = f.read()
        return texts


def ar1(mean, rho):
    return lambda t, x, u: mean + rho * lagged(x, 1) + u


def random_walk(t, x, u):
    return lagged(x, 1) + u


CASES = [
    # Intercept, three lags, one causing lag that matters, ordinary
    # bootstrap from the data's own start values; full sample only.
    Design("const_lag3_cause1", n=60, numlag=3, exog=[CONST], numcause=1,
           y_eq=lambda t, y, x, e: 0.5 + 0.4 * lagged(y, 1) + 0.2 * lagged(y, 2)
           - 0.15 * lagged(y, 3) + 0.6 * lagged(x, 1) + e,
           x_eq=ar1(1.0, 0.5), seed=101,
           numsim=199, iwild=0, mindf=5, iseed=12345, ilagdep=1, lengthwindow=61),
    # No constant and no lags: y on three lags of x, heteroskedastic errors,
    # wild bootstrap, a few windows (odd splits in the sample, even in windows).
    Design("noconst_lag0_cause3_wild", n=50, numlag=0, exog=[], numcause=3,
           y_eq=lambda t, y, x, e: 0.3 * lagged(x, 1) - 0.2 * lagged(x, 2)
           + 0.1 * lagged(x, 3) + (0.5 + 0.5 * abs(lagged(x, 1))) * e,
           x_eq=ar1(0.0, 0.6), seed=202, numdataprint=3,
           numsim=150, iwild=1, mindf=4, iseed=1, ilagdep=0, lengthwindow=48),
    # Three lags and three causing lags without effect, errors whose scale
    # cycles; wild bootstrap with bootstrap start values, a few windows.
    Design("const_lag3_cause3_wild_windows", n=69, numlag=3, exog=[CONST], numcause=3,
           y_eq=lambda t, y, x, e: 1.0 + 0.3 * lagged(y, 1) + 0.1 * lagged(y, 2)
           + 0.1 * lagged(y, 3) + (0.5 + (t % 7) / 6.0) * e,
           x_eq=ar1(2.0, 0.7), seed=303,
           numsim=100, iwild=1, mindf=10, iseed=99999, ilagdep=0, lengthwindow=68),
    # No constant but a zero-mean exogenous regressor; ordinary bootstrap with
    # bootstrap start values; blank-separated data; even number of splits.
    Design("noconst_lag2_exog_lagdep0", n=45, numlag=2,
           exog=[("z", lambda t: ((t * 37) % 11 - 5) / 4.0)], numcause=2,
           y_eq=lambda t, y, x, e: 0.5 * lagged(y, 1) - 0.3 * lagged(y, 2)
           + 0.8 * (((t * 37) % 11 - 5) / 4.0) + 0.4 * lagged(x, 1)
           + 0.3 * lagged(x, 2) + e,
           x_eq=ar1(0.0, 0.5), seed=404, separator=" ",
           numsim=120, iwild=0, mindf=3, iseed=4711, ilagdep=0, lengthwindow=999),
    # Two windows of 145 with 136 split points: the window file's header and
    # rows run over one record; n - k > 100, so every MSE-F horizon qualifies.
    Design("wide_windows", n=146, numlag=1, exog=[CONST], numcause=1,
           y_eq=lambda t, y, x, e: 0.2 + 0.5 * lagged(y, 1) + 0.05 * lagged(x, 1) + e,
           x_eq=ar1(0.0, 0.8), seed=505, numdataprint=2,
           numsim=20, iwild=0, mindf=2, iseed=777, ilagdep=1, lengthwindow=145),
    # numsim above 2000 on a tiny design: progress lines on the console.
    Design("many_sims", n=30, numlag=1, exog=[CONST], numcause=1,
           y_eq=lambda t, y, x, e: 1.0 + 0.3 * lagged(y, 1) + 0.5 * lagged(x, 1) + e,
           x_eq=ar1(0.5, 0.4), seed=606,
           numsim=2100, iwild=0, mindf=3, iseed=2468, ilagdep=1, lengthwindow=31),
    # Two independent random walks: no causality, unit roots in both. One
    # window, the whole sample again.
    Design("unit_root", n=80, numlag=2, exog=[CONST], numcause=2,
           y_eq=lambda t, y, x, e: lagged(y, 1) + e, x_eq=random_walk,
           seed=707, burn=0, y0=5.0, x0=-3.0,
           numsim=99, iwild=0, mindf=12, iseed=31337, ilagdep=1, lengthwindow=80),
    # A step dummy, 1 after period 20: up to split point 20 the first part
    # has it all 0 (a zero column), from split point 20 on the second part
    # has it all 1 (the constant again), so a part fit is always singular.
    Design("step_dummy", n=64, numlag=1, exog=[CONST, step_at(20)], numcause=1,
           y_eq=lambda t, y, x, e: 0.5 + (0.0 if t <= 20 else 1.5) + 0.4 * lagged(y, 1)
           + 0.3 * lagged(x, 1) + e,
           x_eq=ar1(0.0, 0.6), seed=808,
           numsim=80, iwild=0, mindf=8, iseed=2016, ilagdep=1, lengthwindow=63),
    # n = 2 (k + mindf): one split point, so no windows and a window file
    # that holds its header only.
    Design("nsplit_one", n=16, numlag=1, exog=[CONST], numcause=1,
           y_eq=lambda t, y, x, e: 0.3 + 0.5 * lagged(y, 1) + 0.4 * lagged(x, 1) + e,
           x_eq=ar1(0.0, 0.5), seed=909,
           numsim=60, iwild=0, mindf=5, iseed=555, ilagdep=1, lengthwindow=12),
    # A listing of more first observations than the sample has: the rows
    # past n show zeros.
    Design("listing_past_n", n=16, numlag=1, exog=[CONST], numcause=1,
           y_eq=lambda t, y, x, e: 0.2 + 0.4 * lagged(y, 1) + 0.3 * lagged(x, 1) + e,
           x_eq=ar1(0.0, 0.5), seed=919, numdataprint=20,
           numsim=30, iwild=0, mindf=5, iseed=4321, ilagdep=1, lengthwindow=99),
    # n - k = 101: the 100-period MSE-F qualifies in the sample but not in
    # the windows of 103 (n - k = 100).
    Design("horizon_edge", n=104, numlag=1, exog=[CONST], numcause=1,
           y_eq=lambda t, y, x, e: 0.1 + 0.6 * lagged(y, 1) + 0.2 * lagged(x, 1) + e,
           x_eq=ar1(1.0, 0.3), seed=1010, numdataprint=0,
           numsim=40, iwild=1, mindf=40, iseed=8642, ilagdep=1, lengthwindow=103),
    # Windows too short for any split point: the sample's results, then a
    # stop with status 1 and no window file.
    Design("window_without_splits", n=40, numlag=1, exog=[CONST], numcause=1,
           y_eq=lambda t, y, x, e: 0.3 + 0.5 * lagged(y, 1) + 0.4 * lagged(x, 1) + e,
           x_eq=ar1(0.0, 0.5), seed=1111,
           numsim=30, iwild=0, mindf=2, iseed=10101, ilagdep=1, lengthwindow=9),
    # ilagdep 2 is rejected by the parameter check: status 1.
    Design("stop_bad_ilagdep", n=30, numlag=1, exog=[CONST], numcause=1,
           y_eq=lambda t, y, x, e: 0.3 + 0.5 * lagged(y, 1) + e,
           x_eq=ar1(0.0, 0.5), seed=1212,
           numsim=30, iwild=0, mindf=3, iseed=123, ilagdep=2, lengthwindow=20),
    # A causing column repeated: the copy is aliased and dropped, so the
    # usual F has one numerator degree of freedom, in every window too.
    Design("duplicated_cause", n=60, numlag=2, exog=[CONST], numcause=2, cause_lags=[1, 1],
           y_eq=lambda t, y, x, e: 0.2 + 0.4 * lagged(y, 1) - 0.2 * lagged(y, 2)
           + 0.3 * lagged(x, 1) + e,
           x_eq=ar1(0.0, 0.5), seed=1414,
           numsim=60, iwild=1, mindf=5, iseed=2727, ilagdep=1, lengthwindow=55),
    # A dummy that is 1 in periods 30 .. 50 only: F(tau) is formed at
    # 30 <= tau < 50 alone, where both parts see it vary; the windows move
    # the pulse towards their start.
    Design("pulse_dummy", n=80, numlag=1, exog=[CONST, pulse(30, 50)], numcause=1,
           y_eq=lambda t, y, x, e: 0.5 + (1.0 if 30 <= t <= 50 else 0.0) + 0.4 * lagged(y, 1)
           + 0.3 * lagged(x, 1) + e,
           x_eq=ar1(0.0, 0.6), seed=1515,
           numsim=50, iwild=0, mindf=5, iseed=3131, ilagdep=1, lengthwindow=70),
    # Lag column 2 a copy of lag 1 (a mistake in the data file): it is
    # aliased, and the generated series still start from two drawn values.
    Design("copied_lag", n=50, numlag=2, exog=[CONST], numcause=1, copy_lag=True,
           y_eq=lambda t, y, x, e: 0.3 + 0.5 * lagged(y, 1) + 0.4 * lagged(x, 1) + e,
           x_eq=ar1(0.0, 0.5), seed=1616,
           numsim=40, iwild=0, mindf=4, iseed=5353, ilagdep=0, lengthwindow=46),
    # Monthly UK road deaths on two lags, a constant, the seat-belt law dummy
    # and two lags of the petrol price, in windows of 60 months: the law is
    # constant, and aliased, in most windows, and no split point of the full
    # sample has the law varying in both parts.
    CopiedCase("seatbelts_law_windows", "driver/seatbelts"),
    # Three rows fewer than n: the data file cannot be read, status 2.
    Design("short_data_file", n=30, numlag=1, exog=[CONST], numcause=1, rows=27,
           y_eq=lambda t, y, x, e: 0.3 + 0.5 * lagged(y, 1) + e,
           x_eq=ar1(0.0, 0.5), seed=1313,
           numsim=30, iwild=0, mindf=3, iseed=321, ilagdep=1, lengthwindow=20),
]


def write_cases(out):
    for design in CASES:
        folder = os.path.join(out, design.name)
        os.makedirs(folder, exist_ok=True)
        for name, text in design.files().items():
            with open(os.path.join(folder, name), "w", newline="\n") as f:
                f.write(text)


def check_cases(out):
    stale = []
    for design in CASES:
        for name, text in design.files().items():
            path = os.path.join(out, design.name, name)
            try:
                with open(path, "rb") as f:
                    stored = f.read()
            except OSError:
                stored = None
            if stored != text.encode("ascii"):
                stale.append(path)
    listed = {design.name for design in CASES}
    for entry in sorted(os.listdir(out)):
        if os.path.isdir(os.path.join(out, entry)) and entry not in listed:
            stale.append(os.path.join(out, entry) + " (no design of that name)")
    for path in stale:
        print("make_cases: differs from the generator: %s" % path)
    print("make_cases: %d cases, %d stale files" % (len(CASES), len(stale)))
    return 1 if stale else 0


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")
    parser = argparse.ArgumentParser(description="Write the golden cases' inputs.")
    parser.add_argument("--out", default=here, help="folder of the case folders")
    parser.add_argument("--check", nargs="?", const=here, metavar="DIR",
                        help="compare the stored inputs instead of writing them")
    args = parser.parse_args()
    if args.check is not None:
        return check_cases(args.check)
    write_cases(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
