#!/usr/bin/env python3
"""A Python loop of quorvantelis.granger(..., numsim=0) over pairs of a panel against
statsmodels' grangercausalitytests over the same pairs, side by side (not part of the test
suite).

    granger_loop.py PANEL.csv DATE_COLUMN LAGS PAIRS [ROUNDS [PARTS]]

Times the first PAIRS ordered pairs in quorvantelis-pairs' order, each loop reading the usual F
and its F-theory p-value, the two loops taking turns for ROUNDS rounds (default 3) so that both
see the same machine, each turn the whole loop or, with PARTS, that many parts of it. Prints
each loop's microseconds a pair and their ratio, round by round. Run it with
Debian's /usr/bin/python3 and the module on PYTHONPATH.
"""

import statistics
import sys
import time
import warnings

import pandas
from statsmodels.tsa.stattools import grangercausalitytests

import quorvantelis


def quorvantelis_loop(table, pairs, lags):
    total = 0.0
    for y, x in pairs:
        result = quorvantelis.granger(table, y, x, lags, numsim=0)
        total += result.usual_f + result.p_theory
    return total


def statsmodels_loop(table, pairs, lags):
    total = 0.0
    for y, x in pairs:
        result = grangercausalitytests(table[[y, x]].to_numpy(), maxlag=[lags], verbose=False)
        total += result[lags][0]["ssr_ftest"][0] + result[lags][0]["ssr_ftest"][1]
    return total


def timed(loop, table, pairs, lags):
    start = time.perf_counter()
    loop(table, pairs, lags)
    return time.perf_counter() - start


def main():
    panel, date, lags, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 3
    parts = int(sys.argv[6]) if len(sys.argv) > 6 else 1
    table = pandas.read_csv(panel).drop(columns=[date])
    names = list(table.columns)
    pairs = [(y, x) for y in names for x in names if x != y][:count]
    warnings.simplefilter("ignore")
    # Turns of parts of the loops see a machine whose speed drifts more
    # alike, but each part starts on caches the other loop has filled.
    size = max(1, -(-count // parts))
    chunks = [pairs[i:i + size] for i in range(0, count, size)]
    ratios, ours, theirs = [], [], []
    for _ in range(rounds):
        a = b = 0.0
        for chunk in chunks:
            a += timed(quorvantelis_loop, table, chunk, lags)
            b += timed(statsmodels_loop, table, chunk, lags)
        ours.append(1e6 * a / count)
        theirs.append(1e6 * b / count)
        ratios.append(b / a)
    print(f"{count} pairs, {rounds} rounds: quorvantelis {statistics.median(ours):.1f} us a pair "
          f"(rounds {', '.join(f'{t:.1f}' for t in ours)}), statsmodels "
          f"{statistics.median(theirs):.1f} us a pair (rounds "
          f"{', '.join(f'{t:.1f}' for t in theirs)}); statsmodels / quorvantelis: median "
          f"{statistics.median(ratios):.1f} (rounds {', '.join(f'{r:.1f}' for r in ratios)})")


if __name__ == "__main__":
    main()
