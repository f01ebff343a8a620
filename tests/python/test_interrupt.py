"""Ctrl-C ends a long call with KeyboardInterrupt, and the interpreter goes on."""
import signal
import subprocess
import time

import pytest

from conftest import python

CHILD = """
import sys, time, numpy, zandor
print("go", flush=True)
try:
    zandor.%s
except KeyboardInterrupt:
    caught = time.monotonic()
    print("interrupted", len(zandor.run()["NextV"]), flush=True)
    print(caught, flush=True)
    sys.exit(3)
print("finished", flush=True)
"""

# Each of these runs for seconds to minutes. run() polls as spikes() does,
# in the same loop; a run() that long would fill gigabytes of arrays. With
# jobs=1 each point takes well under a millisecond, so the one worker always
# has the next chunk ready and the caller never waits for it.
CALLS = [
    "grid({'current': (0, 400, 1), 'd': (50, 150, 1)}, dt=0.05, sweeps=10, jobs=2)",
    "fi(range(0, 1000), dt=0.01, sweeps=100, jobs=2)",
    "grid({'current': (0, 9999, 1), 'd': (0, 999, 1)}, jobs=1)",
    "fi(numpy.arange(0, 10000, 0.01), sweeps=3, jobs=1)",
    "spikes(dt=0.0001, sweeps=1000)",
    "grid({'a': (0.01, 0.05, 1e-6)}, pattern='A', dt=0.001, jobs=1)",
    "network(duration=10**9, jobs=1)",
    "network(model='random', neurons=20000, in_degree=100, max_delay=5, duration=10**9, jobs=2)",
    # A minute of building for a run of 1 ms: the build stops too.
    "network(model='random', neurons=1000000, in_degree=60, duration=1, jobs=1)",
]


@pytest.mark.parametrize(
    "call",
    CALLS,
    ids=lambda c: c.split("(")[0] + ("-build" if "duration=1," in c else "") + ("-jobs1" if "jobs=1" in c else ""),
)
def test_ctrl_c_stops_a_long_call(call):
    child = python(CHILD % call, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "go\n"
        time.sleep(0.5)  # well inside the call
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        # A bound that only catches "never stops"; the latency is printed.
        out, err = child.communicate(timeout=20)
    finally:
        child.kill()
        child.wait()
    lines = out.splitlines()
    assert (child.returncode, lines[:1]) == (3, ["interrupted 1002"]), err
    print("%s: KeyboardInterrupt %.0f ms after SIGINT" % (call.split("(")[0], 1000 * (float(lines[1]) - sent)))
