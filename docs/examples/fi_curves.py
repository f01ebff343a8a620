#!/usr/bin/env python3
"""The F-I curves of the seven cells of Izhikevich's simple model.

usage: python3 fi_curves.py [OUT.png]      (default fi_curves.png)

Each cell's firing rate against the injected current, from the same model
zandor-sweep runs; MPLBACKEND=Agg draws without a display.
"""
import sys

import matplotlib.pyplot as plt
import numpy as np

import zandor


def main(out="fi_curves.png"):
    # A step of 0.25 ms keeps FS and every other cell stable up to 600 pA.
    currents = np.arange(-100.0, 600.0 + 1e-9, 5.0)
    fig, ax = plt.subplots(figsize=(8, 5), dpi=100)
    for cell in zandor.cells():
        fi = zandor.fi(currents, cell=cell["cell"], dt=0.25, window=(100, 900))
        ax.plot(fi["current_pA"], fi["rate_hz"], label="%s (%s)" % (cell["cell"], cell["description"]))
    ax.set_xlabel("current (pA)")
    ax.set_ylabel("firing rate (Hz)")
    ax.set_title("F-I curves, stimulus 100 to 900 ms (zandor %s)" % zandor.__version__)
    ax.grid(True, alpha=0.3)
    ax.legend(fontsize="small")
    fig.tight_layout()
    fig.savefig(out)
    print(out)


if __name__ == "__main__":
    main(*sys.argv[1:2])
