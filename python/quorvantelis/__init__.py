"""Granger-causality tests with bootstrap inference, in process.

The functions here do what the programs quorvantelis-prepare, quorvantelis,
quorvantelis-pairs and quorvantelis-plot do in a folder, on data in memory:
the same results, value for value, and the same report, without writing a
file. A test runs with the interpreter released; Ctrl-C stops it and raises
KeyboardInterrupt. A mistake in the arguments or the data raises ValueError
with the line the program would print; running out of memory, MemoryError.
"""

import csv
import io
import math
import os
import warnings as _warnings

from . import _core

__all__ = ["granger", "run_design", "pairs", "plot", "Result"]

_CHART_FORMATS = ("svg", "png", "pdf")

# The columns of quorvantelis_results.csv and of pairs_results.csv, and how
# each field reads: as an integer, as a number (an empty field NaN), or as
# its text.
_RESULTS_COLUMNS = {"window": int, "first": int, "last": int, "statistic": str,
                    "value": float, "p_bootstrap": float, "p_theory": float,
                    "note": str}
# A results table written beside a periods file ends each row in the date
# labels of its first and last period.
_LABEL_COLUMNS = {"first_label": str, "last_label": str}
_COEFFICIENTS_COLUMNS = {"window": int, "first": int, "last": int, "model": str,
                         "regressor": str, "coef": float, "std_error": float,
                         "t_ratio": float, "sig_level": float}
_PAIRS_COLUMNS = dict({"dependent": str, "cause": str}, **{
    name: kind for name, kind in _RESULTS_COLUMNS.items() if name != "note"},
    p_bootstrap_adjusted=float, p_theory_adjusted=float, note=str)


def _number(text):
    # The shortest decimal the program writes reads back as its double.
    return float(text) if text else math.nan


def _table(text, columns, optional=None):
    """The DataFrame of a CSV table the programs write, each number the
    double its text reads as; the `optional` columns after the others when
    the table has them."""
    import pandas as pd

    reader = csv.reader(io.StringIO(text))
    header = next(reader)
    if optional and header == list(columns) + list(optional):
        columns = dict(columns, **optional)
    if header != list(columns):
        raise ValueError("not a table of the columns " + ",".join(columns))
    kinds = [_number if kind is float else kind for kind in columns.values()]
    rows = [[kind(field) for kind, field in zip(kinds, row)] for row in reader]
    frame = pd.DataFrame(rows, columns=list(columns))
    for name, kind in columns.items():
        frame[name] = frame[name].astype({int: "int64", float: "float64",
                                          str: "object"}[kind])
    return frame


def _frame(arrays, columns):
    """The DataFrame of a table the core gives as its columns: int64 and
    float64 arrays, each number already the double its text reads as, and
    lists of texts, which pandas holds as objects."""
    import pandas as pd

    if list(arrays) != list(columns):
        raise ValueError("not a table of the columns " + ",".join(columns))
    return pd.DataFrame(arrays, columns=list(columns), copy=False)


def _series(items):
    """The names and 1-D float arrays of the (name, column) pairs, and the
    columns that hold no numbers (dates), as texts."""
    import numpy as np

    names, values, texts = [], [], {}
    for name, column in items:
        name = str(name)
        # A pandas Series of a numpy type gives its own array quickest; the
        # core casts numbers of other types to doubles as numpy does.
        array = getattr(column, "values", None)
        if type(array) is not np.ndarray:
            array = column.to_numpy() if hasattr(column, "to_numpy") else np.asarray(column)
        if array.ndim != 1:
            raise ValueError(f"column '{name}' is not 1-D")
        if array.dtype.kind in "biuf":
            names.append(name)
            values.append(array)
        else:
            texts[name] = array
    return names, values, texts


# For each set of column names met (a loop over pairs meets one): each
# name's key and place by its text without blanks around it, and the names
# that look like the periods' labels; None when two names are one text. A
# DataFrame's columns are an Index, which never changes in place: it is
# known again by identity, and held so that its id stays its own.
_KEY_INDEXES = {}
_MOST_KEY_INDEXES = 64


def _index_of(keys):
    places = {}
    for place, key in enumerate(keys):
        places.setdefault(str(key).strip(" \t"), []).append((place, key))
    if any(len(found) > 1 for found in places.values()):
        return None
    index = {name: found[0] for name, found in places.items()}
    return index, [name for name in index if _core.looks_like_dates(name)]


def _key_index(data):
    columns = getattr(data, "columns", None)
    held = _KEY_INDEXES.get(id(columns)) if columns is not None else None
    if held is not None and held[0] is columns:
        return held[1]
    keys = tuple(data.keys())
    if columns is None:
        held = _KEY_INDEXES.get(keys)
        if held is not None:
            return held[1]
    index = _index_of(keys)
    if len(_KEY_INDEXES) >= _MOST_KEY_INDEXES:
        _KEY_INDEXES.clear()
    if columns is not None:
        _KEY_INDEXES[id(columns)] = (columns, index)
    else:
        _KEY_INDEXES[keys] = (keys, index)
    return index


def _items(data, date, used):
    """The (name, column) pairs the preparation reads: the columns `used`
    and the date's, with those that look like the periods' labels when
    there is no date, for the warning that points them out; every column
    when a name is not found or two are one, so that the refusal lists them
    as the file's would."""
    if used is None:
        return data.items()
    index = _key_index(data)
    if index is None:
        return data.items()
    places, dates = index
    wanted = {str(name).strip(" \t") for name in used}
    if date is None:
        wanted.update(dates)
    else:
        wanted.add(str(date).strip(" \t"))
    found = []
    for name in wanted:
        place = places.get(name)
        if place is None:
            return data.items()
        found.append(place)
    found.sort()
    return [(key, data[key]) for _, key in found]


def _date_texts(column):
    """Each period's label: dates as YYYY-MM-DD (with the time when it is
    not midnight), anything else as its text."""
    import pandas as pd

    if pd.api.types.is_datetime64_any_dtype(column):
        stamps = pd.DatetimeIndex(column)
        with_time = (stamps != stamps.normalize()).any()
        return [s.isoformat() if with_time else s.strftime("%Y-%m-%d") for s in stamps]
    return [str(value) for value in column]


def _columns(data, date, used=None):
    """The arguments of the core's series: names, values, the date column's
    name and its labels; `used` names the series the design reads (None:
    every series may be)."""
    if not hasattr(data, "items"):
        raise ValueError("data is a pandas DataFrame or a dict of 1-D arrays")
    names, values, texts = _series(_items(data, date, used))
    if date is None:
        return names, values, "", []
    if date in texts:
        return names, values, date, _date_texts(data[date])
    if date in names:
        i = names.index(date)
        labels = [_label_of(v) for v in values[i]]
        return names[:i] + names[i + 1:], values[:i] + values[i + 1:], date, labels
    # The preparation names the columns there are.
    return names, values, "", []


def _label_of(value):
    # A numbered period (a year) labels as its integer.
    return str(int(value)) if float(value).is_integer() else repr(float(value))


_TRANSFORM_KINDS = ("log", "diff", "log-diff", "pct")


def _transform_arguments(transform):
    """transform as quorvantelis-prepare's options: a dict of series to
    kinds becomes --log NAMES, --diff NAMES, ... (the series of each kind
    together), a string "all=KIND" --transform all=KIND."""
    if transform is None:
        return []
    if isinstance(transform, str):
        return ["--transform", transform]
    if not hasattr(transform, "items"):
        raise ValueError("transform is a dict of series to kinds or a string \"all=KIND\"")
    by_kind = {}
    for name, kind in transform.items():
        if kind not in _TRANSFORM_KINDS:
            raise ValueError(f"transform of '{name}' is {', '.join(_TRANSFORM_KINDS[:-1])} "
                             f"or {_TRANSFORM_KINDS[-1]}, not {kind!r}")
        by_kind.setdefault(kind, []).append(str(name))
    return [a for kind, names in by_kind.items() for a in ("--" + kind, ",".join(names))]


def _option_arguments(lags, transform, augment, missing, max_lags):
    """The options that the command line's own rules read, as its arguments:
    so that each value means here what it means there."""
    arguments = _transform_arguments(transform)
    if isinstance(lags, str):
        arguments += ["--lags", lags]
    if max_lags is not None:
        arguments += ["--max-lags", str(max_lags)]
    if augment:
        arguments += ["--augment", str(augment)]
    if missing is not None:
        arguments += ["--missing", str(missing)]
    return arguments


def _options(kind, lags, cause_lags=None, exog=None, constant=True, date=None,
             window=None, numsim=999, wild=False, seed=12345, mindf=None,
             lags_from_draws=False, precision="single", transform=None, augment=0,
             missing=None, max_lags=None):
    """The one place where the Python arguments become the preparation's
    options (quorvantelis-prepare's command line)."""
    o = kind()
    if not isinstance(lags, str):
        o.lags = _integer("lags", lags)
    # The core's options start at these defaults (a test holds them to it):
    # only the others are set, for a loop over thousands of pairs.
    if cause_lags is not None:
        o.cause_lags = _integer("cause_lags", cause_lags)
    if exog is not None:
        o.exog = [exog] if isinstance(exog, str) else list(exog)
    if constant is not True:
        o.constant = bool(constant)
    if date is not None:
        o.date = str(date)
    if window is not None:
        o.window = _integer("window", window)
    if type(numsim) is not int or numsim != 999:
        o.numsim = _integer("numsim", numsim)
    if wild is not False:
        o.wild = bool(wild)
    if type(seed) is not int or seed != 12345:
        o.seed = _integer("seed", seed)
    if mindf is not None:
        o.mindf = _integer("mindf", mindf)
    if lags_from_draws is not False:
        o.lags_from_draws = bool(lags_from_draws)
    if precision != "single":
        o.precision = precision
    arguments = _option_arguments(lags, transform, augment, missing, max_lags)
    if arguments:
        _core.read_option_arguments(o, arguments)
    return o


def _integer(name, value):
    if isinstance(value, bool) or int(value) != value:
        raise ValueError(f"{name} is a whole number, not {value!r}")
    return int(value)


def _threads(threads):
    # 0: the core's threads are one for each CPU the process may use.
    return 0 if threads is None else _integer("threads", threads)


def _warn(lines):
    for line in lines:
        _warnings.warn(line, RuntimeWarning, stacklevel=3)


class Result:
    """One test of Granger causality: the full sample and every window.

    Attributes: usual_f, p_theory and p_bootstrap, the full sample's usual F
    and its p-values from the F distribution and from the bootstrap;
    results, the rows of quorvantelis_results.csv as a DataFrame; report,
    the text of quorvantelis.out; design, what quorvantelis-prepare prints.
    """

    def __init__(self, outcome, dependent, causes, numsim, warnings):
        self._outcome = outcome
        self._results = None
        self._coefficients = None
        self._summary = None
        self.dependent = dependent
        self.causes = list(causes)
        self.numsim = numsim
        self.usual_f = outcome.usual_f
        self.p_theory = outcome.p_theory
        self.p_bootstrap = outcome.p_bootstrap
        self.precision = outcome.precision
        self.warnings = warnings

    @property
    def results(self):
        """quorvantelis_results.csv as a DataFrame: a row per window and
        statistic, each number the double the file's text reads as."""
        if self._results is None:
            self._results = _table(self._outcome.results_text, _RESULTS_COLUMNS,
                                   _LABEL_COLUMNS)
        return self._results

    @property
    def results_text(self):
        """The bytes of quorvantelis_results.csv."""
        return self._outcome.results_text

    @property
    def report(self):
        """The text of quorvantelis.out, CR LF line ends, its time stamps this
        run's; None for numsim 0, which forms no report."""
        return self._outcome.report if self.numsim > 0 else None

    @property
    def design(self):
        """What quorvantelis-prepare prints for the design (empty for run_design)."""
        return self._outcome.design

    @property
    def coefficients(self):
        """quorvantelis_coefficients.csv as a DataFrame: a row per sample, model
        and regressor, each number the double the file's text reads as; None
        for numsim 0, which fits only the usual F's two models."""
        if self.numsim == 0:
            return None
        if self._coefficients is None:
            self._coefficients = _table(self._outcome.coefficients_text,
                                        _COEFFICIENTS_COLUMNS)
        return self._coefficients

    @property
    def coefficients_text(self):
        """The bytes of quorvantelis_coefficients.csv; None for numsim 0."""
        return self._outcome.coefficients_text if self.numsim > 0 else None

    def _bootstrapped(self, what):
        if self.numsim == 0:
            raise ValueError(f"{what} shows bootstrap p-values, which numsim 0 does not form: "
                             "give numsim of 1 or more")

    def table(self, format="csv", statistics=None):
        """The text quorvantelis-table prints for this run: format "csv",
        "markdown" or "latex"; statistics, the names of its columns (default
        quorvantelis-table's)."""
        self._bootstrapped("the table")
        return _core.paper_table(self._outcome, format,
                                 [] if statistics is None else list(statistics))

    @property
    def summary(self):
        """quorvantelis-table's CSV as a DataFrame, a row per sample; the
        caption's lines (its "# " lines) in summary.attrs["header"]."""
        import pandas as pd

        if self._summary is None:
            lines = self.table("csv").splitlines(keepends=True)
            header = [line[2:].rstrip("\n") for line in lines if line.startswith("# ")]
            body = "".join(line for line in lines if not line.startswith("# "))
            frame = pd.read_csv(io.StringIO(body), dtype={"first": str, "last": str},
                                keep_default_na=False, na_values=[""],
                                float_precision="round_trip")
            frame.attrs["header"] = header
            self._summary = frame
        return self._summary

    def _null(self):
        causes = " and ".join(self.causes)
        verb = "does" if len(self.causes) == 1 else "do"
        return f"H0: {causes} {verb} not Granger-cause {self.dependent}"

    def __repr__(self):
        full = self.results[self.results.window == 0]
        first, last = int(full["first"].iloc[0]), int(full["last"].iloc[0])
        windows = int(self.results.window.max())
        labels = self._outcome.labels
        period = (lambda t: labels[t - 1]) if labels else str
        bootstrapped = self.numsim > 0
        lines = [
            "Granger causality, " + ("bootstrap test" if bootstrapped else "F test")
            + " (quorvantelis)",
            self._null(),
            f"full sample: periods {period(first)} to {period(last)}, n {last - first + 1}, "
            + (f"{self.numsim} bootstrap samples" if bootstrapped else "no bootstrap")
            + f", {self.precision} precision"
            + (f", {windows} rolling windows" if windows else ""),
            f"usual F = {self.usual_f:.4f}, p-value F theory = {self.p_theory:.4f}"
            + (f", bootstrap = {self.p_bootstrap:.4f}" if bootstrapped else ""),
        ]
        for statistic in ("F_tau_mean", "MSE_F_40"):
            row = full[full.statistic == statistic]
            if len(row):
                lines.append(f"{statistic} = {row.value.iloc[0]:.4f}, "
                             f"p-value bootstrap = {row.p_bootstrap.iloc[0]:.4f}")
        return "\n".join(lines)


def granger(data, dependent, cause, lags, *, cause_lags=None, exog=None, constant=True,
            date=None, window=None, numsim=999, wild=False, seed=12345, mindf=None,
            lags_from_draws=False, transform=None, augment=0, missing=None,
            precision="single", threads=None, max_lags=None, verbose=False):
    """Tests whether `cause` Granger-causes `dependent`, as quorvantelis-prepare
    and then quorvantelis would on the same series.

    data: a pandas DataFrame or a dict of 1-D arrays, NaN for a missing value.
    cause: a series' name or a list of them. lags: the dependent variable's
    lags (cause_lags: each cause's, default lags), or "aic", "bic" or "hq"
    to choose them by that criterion from 1 to max_lags. augment: that many
    lags more of the dependent and of each cause, never tested. exog: other
    regressors. transform: a dict of series to "log", "diff", "log-diff" or
    "pct", or "all=KIND" for every series used. missing: "omit" leaves out
    the periods with a missing value, "stop" (default) refuses them.
    date: the column that labels the periods. window: rolling windows of that
    many periods. numsim, wild, seed, mindf, lags_from_draws and precision
    ("single" or "double") are quorvantelis-prepare's options of those
    names; numsim 0 forms no bootstrap and fits only the usual F's two
    models, as quorvantelis-pairs --numsim 0 does: a screen that takes
    microseconds, whose result has no report, coefficients, table or chart.
    threads: default every CPU the process may use. verbose: the program's
    progress lines on standard output.

    Returns a Result. Raises ValueError for what the programs would refuse,
    with their line, and KeyboardInterrupt when Ctrl-C stops the run.
    """
    causes = [cause] if isinstance(cause, str) else list(cause)
    options = _options(_core.PrepareOptions, lags, cause_lags, exog, constant, date, window,
                       numsim, wild, seed, mindf, lags_from_draws, precision, transform,
                       augment, missing, max_lags)
    options.dependent = str(dependent)
    options.causes = [str(c) for c in causes]
    used = [dependent] + causes + ([] if exog is None else [exog] if isinstance(exog, str)
                                   else list(exog))
    names, values, date_name, dates = _columns(data, date, used)
    outcome = _core.granger(names, values, date_name, dates, options, _threads(threads),
                            bool(verbose))
    lines = outcome.warnings
    _warn(lines)
    return Result(outcome, str(dependent), causes, options.numsim, lines)


def run_design(y, x, names, numlag, numcause, *, window=None, numsim=999, wild=False,
               seed=12345, mindf=None, lags_from_draws=False, precision="single",
               threads=None, verbose=False):
    """Tests a design already prepared, as the data file holds it.

    y: the dependent variable (n values); x: the regressors, an n-by-k
    matrix (or k columns of n values) in the data file's order: the numlag
    lags of y first, the numcause causing columns last; names: the k + 1
    names, y's first, of at most 8 characters. The other arguments are
    granger's.
    """
    import numpy as np

    options = _options(_core.PrepareOptions, 0, None, None, True, None, window, numsim, wild,
                       seed, mindf, lags_from_draws, precision)
    y = np.ascontiguousarray(y, dtype=np.float64)
    x = np.asarray(x, dtype=np.float64)
    if x.ndim == 1:
        x = x.reshape(-1, 1)
    if x.ndim != 2 or x.shape[0] != y.shape[0]:
        raise ValueError(f"x is a matrix of {y.shape[0]} rows, one a period")
    columns = [np.ascontiguousarray(x[:, j]) for j in range(x.shape[1])]
    outcome = _core.run_design(y, columns, [str(n) for n in names], _integer("numlag", numlag),
                               _integer("numcause", numcause), options, _threads(threads),
                               bool(verbose))
    lines = outcome.warnings
    _warn(lines)
    name = lambda j: str(names[j]).strip()
    causes = [name(j) for j in range(len(names) - numcause, len(names))]
    return Result(outcome, name(0), causes, options.numsim, lines)


def pairs(data, lags, *, series=None, cause_lags=None, exog=None, constant=True, date=None,
          window=None, numsim=999, wild=False, seed=12345, mindf=None, lags_from_draws=False,
          precision="single", threads=None, adjust="bh", transform=None, augment=0,
          missing=None, max_lags=None, verbose=False):
    """Tests every ordered pair of the series, as quorvantelis-pairs would, and
    returns pairs_results.csv as a DataFrame.

    series: the names to pair (default every numeric column but date and
    exog). adjust: the p-values' adjustment across pairs, "bh", "holm",
    "bonferroni" or "none". numsim: 0 forms no bootstrap and judges the
    usual F by F theory alone. The other arguments are granger's.
    """
    options = _options(_core.PairsOptions, lags, cause_lags, exog, constant, date, window,
                       numsim, wild, seed, mindf, lags_from_draws, precision, transform,
                       augment, missing, max_lags)
    options.series_names = [] if series is None else [str(s) for s in series]
    options.adjust = adjust
    names, values, date_name, dates = _columns(data, date)
    results, _summary = _core.pairs(names, values, date_name, dates, options,
                                    _threads(threads), bool(verbose))
    return _frame(results, _PAIRS_COLUMNS)


def plot(result, path, format=None, *, statistics=None, title=None):
    """Writes the chart quorvantelis-plot draws of the result's p-values to
    `path`. format: "svg", "png" or "pdf" (default: from the path's suffix,
    else svg; png and pdf need a build with librsvg). statistics: the names
    to draw (default quorvantelis-plot's)."""
    if format is None:
        suffix = os.path.splitext(str(path))[1][1:].lower()
        format = suffix if suffix in _CHART_FORMATS else "svg"
    if format not in _CHART_FORMATS:
        raise ValueError(f"format is {', '.join(_CHART_FORMATS)}, not {format!r}")
    result._bootstrapped("the chart")
    svg = _core.chart_svg(result._outcome, [] if statistics is None else list(statistics),
                          title)
    if format == "svg":
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(svg)
        return
    chart = _core.rendered_chart(svg, format)
    with open(path, "wb") as f:
        f.write(chart)
