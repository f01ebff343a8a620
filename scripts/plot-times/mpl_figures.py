"""The same figures as zandor-sweep draws, with matplotlib, from its CSV.

usage: mpl_figures.py atlas|phase|fi DATA_DIR OUT.png
"""
import csv
import sys
import time

started = time.perf_counter()
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

LETTERS = "ABCDEFGHIJKLMNOPQRST"


def rows(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def atlas(data, out):
    fig = plt.figure(figsize=(17.6, 16.5), dpi=100)
    grid = fig.add_gridspec(10, 4, height_ratios=[4, 1] * 5, hspace=0.5)
    for i, letter in enumerate(LETTERS):
        r = rows(f"{data}/{letter}.csv")
        t = [float(x["t_ms"]) for x in r]
        top = fig.add_subplot(grid[2 * (i // 4), i % 4])
        top.plot(t, [float(x["v"]) for x in r], color="#0000c8", lw=1.2)
        top.set_ylim(-100, 50)
        top.set_ylabel("v (mV)")
        top.set_title(open(f"{data}/{letter}.title").read().strip(), fontweight="bold")
        bottom = fig.add_subplot(grid[2 * (i // 4) + 1, i % 4], sharex=top)
        bottom.plot(t, [float(x["I"]) for x in r], color="#c80000", lw=1.2)
        bottom.set_xlabel("t (ms)")
        bottom.set_ylabel("input")
    fig.savefig(out)


def phase(data, out):
    r = rows(f"{data}/N.csv")
    v = [float(x["v"]) for x in r]
    u = [float(x["u"]) for x in r]
    fig, ax = plt.subplots(figsize=(9, 7.2), dpi=100)
    ax.plot(v, u, color="#0000c8", lw=1.5, label="trajectory")
    grid = [-100 + 140 * k / 600 for k in range(601)]
    for current, style in ((-15, "-"), (0, "--")):
        ax.plot(grid, [0.04 * x * x + 5 * x + 140 + current for x in grid], style, color="#e67800", lw=2)
    ax.plot(grid, [0.25 * x for x in grid], color="#009600", lw=2, label="u-nullcline")
    ax.set_xlim(-100, 40)
    ax.set_ylim(-22, -8)
    ax.set_xlabel("v (mV)")
    ax.set_ylabel("u")
    ax.legend(loc="upper center", bbox_to_anchor=(0.5, -0.1), ncol=4)
    fig.savefig(out)


def fi(data, out):
    r = rows(f"{data}/fi.csv")
    fig, ax = plt.subplots(figsize=(9, 6.6), dpi=100)
    for cell in ("RS", "IB", "CH", "LTS", "FS", "TC", "RTN"):
        mine = [x for x in r if x["cell"] == cell]
        ax.plot([float(x["current_pA"]) for x in mine], [float(x["rate_hz"]) for x in mine], lw=2, label=cell)
    ax.set_xlabel("current (pA)")
    ax.set_ylabel("rate (Hz)")
    ax.legend(loc="upper center", bbox_to_anchor=(0.5, -0.1), ncol=7)
    fig.savefig(out)


{"atlas": atlas, "phase": phase, "fi": fi}[sys.argv[1]](sys.argv[2], sys.argv[3])
print(f"{time.perf_counter() - started:.3f}")
