#!/usr/bin/env python3
"""zandor.fi against zandor-sweep --fi on the same F-I curve, in one run.

usage: PYTHONPATH=build/python python3 bench/python_fi.py [--tool PATH] [--pairs N] [--jobs N]

Alternates PAIRS pairs of (tool, module) runs of RS over 0 to 500 pA at
dt 0.1 for 10 sweeps, and prints the medians' ratio as
``python fi / tool fi currents per second: R`` (goal R >= 0.95: the binding
adds no cost worth naming). The tool's time includes starting it and writing
its CSV to /dev/null, as a script that shells out would pay. For comparison
it also times the same curve once in plain numpy (every current a lane of
one vector, the model's arithmetic operation by operation) and checks that it
counts the same spikes.
"""
import argparse
import os
import statistics
import subprocess
import time

import numpy as np

import zandor

FROM, TO, STEP, DT, SWEEPS, WINDOW = 0, 500, 1, 0.1, 10, (1, 1000)


def tool_seconds(tool, jobs):
    args = [tool, "--cell", "RS", "--fi", "%g:%g:%g" % (FROM, TO, STEP), "--dt", str(DT), "--sweeps", str(SWEEPS)]
    start = time.perf_counter()
    subprocess.run(args + ["--jobs", str(jobs)], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def module_seconds(currents, jobs):
    start = time.perf_counter()
    zandor.fi(currents, cell="RS", dt=DT, sweeps=SWEEPS, window=WINDOW, jobs=jobs)
    return time.perf_counter() - start


def numpy_fi(currents):
    """Spike counts of RS at each current, the model's rounding included."""
    p = next(c for c in zandor.cells() if c["cell"] == "RS")
    f32 = np.float32
    C, k, vr, vt, vpeak, a, b, c, d = (float(f32(p[n])) for n in ("C", "k", "vr", "vt", "vpeak", "a", "b", "c", "d"))
    tau = float(f32(DT))
    rate = tau * a
    inside_current = currents.astype(np.float32).astype(np.float64)
    v = np.full(len(currents), vr)
    u = np.zeros(len(currents))
    spikes = np.zeros(len(currents), dtype=np.int64)
    clock, sweep = 0.0, 1
    while sweep <= SWEEPS:
        inside = WINDOW[0] < clock < WINDOW[1]
        current = inside_current if inside else 1.0
        nv = (v + (tau * (k * (v - vr) * (v - vt) - u + current)) / C).astype(np.float32).astype(np.float64)
        nu = (u + rate * (b * (nv - vr) - u)).astype(np.float32).astype(np.float64)
        reset = nv >= vpeak
        nv[reset] = c
        nu[reset] = (nu[reset] + d).astype(np.float32)
        if inside:
            spikes += reset
        v, u = nv, nu
        if clock > 1000:
            clock, sweep = 0.0, sweep + 1
        else:
            clock += tau
    return spikes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", default="build/sweep/zandor-sweep")
    parser.add_argument("--pairs", type=int, default=5)
    parser.add_argument("--jobs", type=int, default=1)
    o = parser.parse_args()
    if o.jobs == 1:
        # Both on one core (the tool inherits it): the cores of a shared
        # machine run at different speeds, which would decide the ratio.
        os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})
    currents = np.arange(FROM, TO + STEP / 2, STEP, dtype=np.float64)
    module_seconds(currents[:10], o.jobs)  # load and warm up
    tool, module = [], []
    for _ in range(o.pairs):
        tool.append(tool_seconds(o.tool, o.jobs))
        module.append(module_seconds(currents, o.jobs))
    n = len(currents)
    tool_rate, module_rate = n / statistics.median(tool), n / statistics.median(module)
    start = time.perf_counter()
    spikes = numpy_fi(currents)
    numpy_rate = n / (time.perf_counter() - start)
    same = np.array_equal(spikes, zandor.fi(currents, cell="RS", dt=DT, sweeps=SWEEPS, window=WINDOW)["spikes"])
    print("RS, %d currents, dt %g, %d sweeps, jobs %d" % (n, DT, SWEEPS, o.jobs))
    print("tool   fi currents per second: %.1f" % tool_rate)
    print("python fi currents per second: %.1f" % module_rate)
    print("numpy  fi currents per second: %.2f (same spikes as zandor.fi: %s)" % (numpy_rate, same))
    print("numpy / tool fi currents per second: %.4f" % (numpy_rate / tool_rate))
    print("python fi / tool fi currents per second: %.4f" % (module_rate / tool_rate))


if __name__ == "__main__":
    main()
