#!/usr/bin/env python3
"""quorvantelis-pairs' matrix chart of the macro panel as a browser draws it.

    matrix_browser_test.py PAIRS PANEL.csv

The chart of every ordered pair (lags 2, F theory alone) must be
self-contained SVG 1.1 with every series' name whole on its row and its
column, a dot on exactly the cells whose adjusted p-value pairs_summary.csv
gives below 0.05, and, drawn by headless Chromium, each cell in its colour
and each dot in black. Pillow and Chromium are installed from Debian's
packages when missing; without apt-get the check is skipped (status 77).
"""

import csv
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "plot"))
import plot_browser_test as browser  # noqa: E402

SVG = browser.SVG


def group(root, description):
    for g in root.iter(SVG + "g"):
        desc = g.find(SVG + "desc")
        if desc is not None and desc.text.startswith(description):
            return g
    browser.fail(f"no group '{description}'")


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def near(pixel, want, tolerance=40):
    return sum(abs(a - b) for a, b in zip(pixel, want)) <= tolerance


def main():
    pairs, panel = sys.argv[1:3]
    browser.ensure(["PIL"], browser=True)
    from PIL import Image

    folder = tempfile.mkdtemp(prefix="matrix_browser_test.")
    try:
        out = os.path.join(folder, "out")
        subprocess.run([pairs, panel, "--lags", "2", "--date", "quarter", "--numsim", "0", "--out", out],
                       check=True, stdout=subprocess.DEVNULL)
        svg = os.path.join(out, "pairs_matrix.svg")
        root = browser.check_svg(svg)
        with open(os.path.join(out, "pairs_summary.csv"), newline="") as f:
            summary = list(csv.DictReader(f))
        names = list(dict.fromkeys(row["dependent"] for row in summary))
        for description in ("dependents", "causes"):
            shown = [t.text for t in group(root, description).iter(SVG + "text")]
            if shown != names:
                browser.fail(f"the {description} read {shown}, not {names}")
        below = sum(1 for row in summary if float(row["usual_F_p_theory_adjusted"]) < 0.05)
        dots = list(group(root, "dots").iter(SVG + "circle"))
        if len(dots) != below or below == 0:
            browser.fail(f"{len(dots)} dots for {below} pairs below 0.05")
        cells = [r for r in group(root, "cells").iter(SVG + "rect") if r.get("id", "").startswith("cell-")]
        if len(cells) != len(summary):
            browser.fail(f"{len(cells)} cells for {len(summary)} pairs")

        image = Image.open(browser.screenshot(svg, root, folder)).convert("RGB")
        for cell in cells:
            # A corner of the cell, clear of its text and its dot.
            x, y = float(cell.get("x")) + 4, float(cell.get("y")) + float(cell.get("height")) - 4
            pixel = image.getpixel((round(x), round(y)))
            if not near(pixel, rgb(cell.get("fill"))):
                browser.fail(f"{cell.get('id')}: drawn {pixel}, not its colour {cell.get('fill')}")
        for dot in dots:
            pixel = image.getpixel((round(float(dot.get("cx"))), round(float(dot.get("cy")))))
            if not near(pixel, rgb(dot.get("fill"))):
                browser.fail(f"the dot at {dot.get('cx')},{dot.get('cy')} is drawn {pixel}")
        print(f"{svg}: {len(cells)} cells in their colours, {len(dots)} dots, {len(names)} names whole")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
