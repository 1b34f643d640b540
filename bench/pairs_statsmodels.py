#!/usr/bin/env python3
"""statsmodels' grangercausalitytests over pairs of a panel, for a side-by-side timing of
quorvantelis-pairs --numsim 0 (not part of the test suite).

    pairs_statsmodels.py PANEL.csv DATE_COLUMN LAGS PAIRS

Tests the first PAIRS ordered pairs in quorvantelis-pairs' order (dependent by dependent,
each with every other series as the cause) and prints the seconds taken, the seconds per pair
and the pairs' F statistics' checksum. Needs Debian's python3-statsmodels (run it with
/usr/bin/python3).
"""

import sys
import time
import warnings

import pandas
from statsmodels.tsa.stattools import grangercausalitytests


def main():
    panel, date, lags, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    table = pandas.read_csv(panel).drop(columns=[date])
    names = list(table.columns)
    pairs = [(y, x) for y in names for x in names if x != y][:count]
    warnings.simplefilter("ignore")
    start = time.perf_counter()
    total = 0.0
    for y, x in pairs:
        result = grangercausalitytests(table[[y, x]].to_numpy(), maxlag=[lags], verbose=False)
        total += result[lags][0]["ssr_ftest"][0]
    seconds = time.perf_counter() - start
    print(f"{len(pairs)} pairs in {seconds:.3f} s, {1000 * seconds / len(pairs):.3f} ms a pair; "
          f"sum of F {total:.6f}")


if __name__ == "__main__":
    main()
