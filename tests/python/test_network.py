"""network(): zandor-net's spikes and traces as arrays, the same for any
number of jobs, and the tool's refusals with keywords for options."""
import inspect
import math
import os
import subprocess
import sys

import numpy as np
import pytest

from conftest import NET_TOOL, net_tool

# A small network by hand: a driven neuron 0 fires 1 after delay 2 and 1
# fires 2 after delay 3; 3 is noisy and 4 starts from its own v0 and u0;
# 2 inhibits 4 and 3 sends it two synapses to the same target.
CELLS = {
    "a": [0.02, 0.02, 0.1, 0.02, 0.02],
    "b": [0.2, 0.2, 0.2, 0.25, 0.2],
    "c": [-65, -65, -65, -55, -50],
    "d": [8, 8, 2, 4, 2],
    "v0": [-65, -70, -65, -65, -60],
    "u0": [-13, -14, -13, -16, -10],
    "sigma": [0, 0, 0, 6.5, 0],
    "current": [10, 0, 0, 3, 4],
}
EDGES = {
    "pre": [0, 1, 2, 3, 3, 0],
    "post": [1, 2, 4, 4, 4, 3],
    "weight": [40.0, 40.0, -30.0, 5.0, 2.5, 0.5],
    "delay": [2, 3, 1, 4, 4, 7],
}


def write_csv(path, columns, rename=None):
    names = list(columns)
    header = [rename.get(n, n) if rename else n for n in names]
    rows = zip(*(columns[n] for n in names))
    path.write_text(",".join(header) + "\n" + "".join(",".join(map(repr, row)) + "\n" for row in rows))
    return path


def csv_spikes(text):
    lines = text.splitlines()
    assert lines[0] == "t_ms,neuron"
    pairs = np.array([line.split(",") for line in lines[1:]], dtype=np.int64).reshape(-1, 2)
    return pairs[:, 0], pairs[:, 1]


def assert_same_spikes(arrays, text):
    t, neuron = csv_spikes(text)
    assert arrays["t_ms"].dtype == np.int64 and arrays["neuron"].dtype == np.uint32
    assert len(t) > 0
    np.testing.assert_array_equal(arrays["t_ms"], t)
    np.testing.assert_array_equal(arrays["neuron"], neuron)


@pytest.mark.parametrize(
    "options, keywords",
    [
        (["--seed", 1, "--duration", 300], dict(seed=1, duration=300)),
        (["--neurons", 300, "--seed", 7, "--duration", 200], dict(neurons=300, seed=7, duration=200)),
        (
            ["--model", "random", "--neurons", 400, "--in-degree", 30, "--max-delay", 5, "--seed", 3, "--duration", 300],
            dict(model="random", neurons=400, in_degree=30, max_delay=5, seed=3, duration=300),
        ),
    ],
    ids=["izh2003-seed1", "izh2003-300", "random-delays"],
)
def test_models_give_the_tools_spikes(zandor, options, keywords):
    assert_same_spikes(zandor.network(**keywords, jobs=2), net_tool(*options, "--jobs", 2))


def test_arrays_give_the_spikes_of_the_same_tables_as_files(zandor, tmp_path):
    cells = write_csv(tmp_path / "cells.csv", CELLS)
    edges = write_csv(tmp_path / "edges.csv", EDGES, rename={"delay": "delay_ms"})
    text = net_tool("--cells", cells, "--edges", edges, "--duration", 400, "--seed", 5)
    arrays = zandor.network(cells=CELLS, edges=EDGES, duration=400, seed=5)
    assert_same_spikes(arrays, text)
    # The files' name of the delays reads as the short one.
    named = {("delay_ms" if k == "delay" else k): v for k, v in EDGES.items()}
    assert_same_spikes(zandor.network(cells=CELLS, edges=named, duration=400, seed=5), text)
    # The chain's delays show: 1 follows 0 two steps on, 2 follows 1 three on.
    t, n = arrays["t_ms"], arrays["neuron"]
    assert t[n == 1][0] - t[n == 0][0] == 2 + 1 and t[n == 2][0] - t[n == 1][0] == 3 + 1
    # numpy arrays of other types, and the optional columns left out, read as the files do.
    typed = {k: np.asarray(v, dtype=np.float32 if k == "weight" else np.uint16) for k, v in EDGES.items() if k != "delay"}
    some = {k: np.asarray(CELLS[k]) for k in ("a", "b", "c", "d", "current")}
    write_csv(cells, some)
    write_csv(edges, {k: [float(x) for x in v] for k, v in typed.items()})
    assert_same_spikes(
        zandor.network(cells=some, edges=typed, duration=400), net_tool("--cells", cells, "--edges", edges, "--duration", 400)
    )


def spaced(x, dtype=None):
    """x's values at every other element of a longer array, 3 between them."""
    wide = np.full(2 * len(x), 3, dtype=dtype or x.dtype)
    wide[::2] = x
    return wide[::2]


def field(x):
    """x's values as one field of a structured array, 3 in the other."""
    table = np.full(len(x), 3, dtype=[("pad", "f8"), ("x", x.dtype), ("after", "i2")])
    table["x"] = x
    return table["x"]


def unaligned(x):
    """x's values one byte off their alignment."""
    raw = np.zeros(x.nbytes + 1, np.uint8)
    moved = raw[1:].view(x.dtype)
    moved[:] = x
    return moved


# Arrays that are not one contiguous run of native numbers, each holding the
# same values as the plain array it is made from. A column that cannot take
# a layout (a broadcast of values that differ) stays plain.
LAYOUTS = {
    "strided": spaced,
    "reversed": lambda x: np.ascontiguousarray(x[::-1])[::-1],
    "2-D column": lambda x: np.stack([np.full_like(x, 3), x], axis=1)[:, 1],
    "Fortran row": lambda x: np.asfortranarray(np.stack([np.full_like(x, 3), x]))[1],
    "structured field": field,
    "unaligned": unaligned,
    "broadcast": lambda x: np.broadcast_to(spaced(x)[:1], x.shape) if (x == x[0]).all() else x,
    "big-endian strided": lambda x: spaced(x, x.dtype.newbyteorder(">")),
    "int32/float32 strided": lambda x: spaced(x, np.int32 if x.dtype.kind == "i" else np.float32),
    "uint16/float16 reversed": lambda x: np.array(x[::-1], np.uint16 if x.dtype.kind == "i" else np.float16)[::-1],
}

# A chain 0 -> 1 -> ... -> 5 with a shortcut, driven at 0 and 4: mixed
# columns, and constant ones a broadcast can stand for.
CHAIN_CELLS = {
    "a": [0.02, 0.02, 0.1, 0.02, 0.02, 0.1],
    "b": [0.2] * 6,
    "c": [-65.0] * 6,
    "d": [8.0, 8.0, 2.0, 8.0, 8.0, 2.0],
    "v0": [-65.0, -70.0, -65.0, -65.0, -60.0, -65.0],
    "sigma": [0.0, 0.0, 0.0, 2.0, 0.0, 0.0],
    "current": [10.0, 0.0, 0.0, 0.0, 4.0, 0.0],
}
CHAIN_EDGES = {
    "pre": [0, 1, 2, 3, 4, 0],
    "post": [1, 2, 3, 4, 5, 5],
    "weight": [40.0] * 6,
    "delay": [1, 2, 3, 1, 2, 4],
}


@pytest.mark.parametrize("layout", LAYOUTS.values(), ids=LAYOUTS.keys())
def test_any_array_layout_reads_as_its_contiguous_copy(zandor, layout):
    cells = {k: layout(np.array(v)) for k, v in CHAIN_CELLS.items()}
    edges = {k: layout(np.array(v)) for k, v in CHAIN_EDGES.items()}
    plain = lambda table: {k: np.array(v, dtype=v.dtype.newbyteorder("="), order="C") for k, v in table.items()}
    expected = zandor.network(cells=plain(cells), edges=plain(edges), duration=300, seed=2)
    got = zandor.network(cells=cells, edges=edges, duration=300, seed=2)
    assert len(set(expected["neuron"])) == 6
    for name in ("t_ms", "neuron"):
        np.testing.assert_array_equal(got[name], expected[name], err_msg=name)


def test_traces_are_the_hdf5_files(zandor, tmp_path):
    h5py = pytest.importorskip("h5py", reason="Debian's python3-h5py is not installed")
    out = tmp_path / "run.h5"
    net_tool("--neurons", 200, "--seed", 2, "--duration", 150, "--record", "v,u", "--of", "7,0,199", "--out", out)
    arrays = zandor.network(neurons=200, seed=2, duration=150, record=[7, 0, 199])
    with h5py.File(out, "r") as f:
        for name in ("t_ms", "neuron", "v", "u"):
            np.testing.assert_array_equal(arrays[name], f[name][...], err_msg=name)
    assert arrays["v"].shape == (150, 3)
    # The start state, and the reset after a spike of the recorded neuron.
    assert arrays["v"][0].tolist() == [-65.0] * 3
    spiked = arrays["t_ms"][arrays["neuron"] == 0]
    assert (arrays["v"][spiked, 1] >= 30).all() and (arrays["v"][spiked + 1, 1] < 30).all()


def test_learning_gives_the_tools_datasets(zandor, tmp_path):
    h5py = pytest.importorskip("h5py", reason="Debian's python3-h5py is not installed")
    out = tmp_path / "spnet.h5"
    net_tool("--model", "spnet", "--neurons", 300, "--seed", 4, "--duration", 3000, "--snapshot-every", 1, "--out", out)
    arrays = zandor.network(model="spnet", neurons=300, seed=4, duration=3000, snapshot_every=1, jobs=2)
    with h5py.File(out, "r") as f:
        names = []
        f.visititems(lambda name, o: names.append(name) if isinstance(o, h5py.Dataset) else None)
        assert sorted(names) == sorted(arrays)
        for name in names:
            np.testing.assert_array_equal(arrays[name], f[name][...], err_msg=name)
            assert arrays[name].dtype == f[name].dtype, name
    assert arrays["snapshots/weight"].shape == (4, 240 * 100)
    assert arrays["updates/t_ms"].tolist() == [1000, 2000, 3000]
    # Without learning, the same network keeps its weights and returns none.
    fixed = zandor.network(model="spnet", neurons=300, seed=4, duration=3000, stdp=False)
    assert sorted(fixed) == ["neuron", "t_ms"]
    assert len(fixed["t_ms"]) != len(arrays["t_ms"])


@pytest.mark.parametrize("duration", [3000, 2500])
def test_learning_counts_each_periods_spikes(zandor, duration):
    # Each update's count is its second's spikes, [t - 1000, t); a run that
    # ends between updates has none for the part-second at its end.
    arrays = zandor.network(model="spnet", neurons=300, seed=4, duration=duration)
    ends = arrays["updates/t_ms"]
    assert ends.tolist() == list(range(1000, duration + 1, 1000))
    counts, _ = np.histogram(arrays["t_ms"], bins=np.concatenate(([0], ends)))
    assert counts.min() > 0
    np.testing.assert_array_equal(arrays["updates/spikes"], counts)


def test_any_number_of_jobs_gives_the_same_arrays(zandor):
    keywords = dict(model="random", neurons=3000, in_degree=50, max_delay=4, seed=11, duration=200, record=[0, 1500, 2999])
    one = zandor.network(**keywords, jobs=1)
    for jobs in (2, 3, None):
        other = zandor.network(**keywords, jobs=jobs)
        for name in ("t_ms", "neuron", "v", "u"):
            np.testing.assert_array_equal(one[name], other[name], err_msg="%s jobs=%s" % (name, jobs))
    assert len(one["t_ms"]) > 100


def test_seeds_fix_the_network(zandor):
    a, b, c = (zandor.network(neurons=200, duration=200, seed=s) for s in (4, 4, 5))
    np.testing.assert_array_equal(a["neuron"], b["neuron"])
    assert not np.array_equal(a["neuron"], c["neuron"])


def cells(**changes):
    table = {k: list(v) for k, v in CELLS.items() if k in "abcd"}
    table.update(changes)
    return table


def edges(**changes):
    table = {k: list(v) for k, v in EDGES.items()}
    table.update(changes)
    return table


def edges_ms(**changes):
    """The edges with their delays under the files' name."""
    table = edges(**changes)
    table.setdefault("delay_ms", table["delay"])
    del table["delay"]
    return table


NAN = float("nan")
BAD = [
    (dict(neurons=0), ValueError, "neurons=0: outside 1 to 4294967295"),
    (dict(neurons=2**32), ValueError, "neurons=4294967296: outside 1 to 4294967295"),
    (dict(neurons=1.5), TypeError, "neurons=1.5: not a whole number"),
    (dict(neurons=True), TypeError, "neurons=True: not a whole number"),
    (dict(seed=np.True_), TypeError, "seed=True: not a whole number"),
    (dict(record=[False]), TypeError, "record[0]=False: not a whole number"),
    (dict(duration=None), TypeError, "duration=None: not a whole number"),
    (dict(seed=None), TypeError, "seed=None: not a whole number"),
    (dict(model="small"), ValueError, "model='small': not izh2003, random or spnet"),
    (dict(model=None), TypeError, "model=None: not izh2003, random or spnet"),
    (dict(model="spnet", neurons=124), ValueError, "neurons=124: spnet needs 125 or more"),
    (dict(model="spnet", in_degree=5), ValueError, "in_degree and max_delay are for model='random'"),
    (dict(stdp="yes"), TypeError, "stdp='yes': not True, False or None"),
    (dict(snapshot_every=1), ValueError, "snapshot_every is for learning synapses: add stdp=True"),
    (dict(model="spnet", snapshot_every=0), ValueError, "snapshot_every=0: outside 1 to 100000000 s"),
    (dict(cells=cells(), edges=edges(plastic=[0, 1, 2, 0, 0, 0]), stdp=True), ValueError, "edges['plastic'][2]=2: not 0 or 1"),
    (dict(seed=-1), ValueError, "seed=-1: outside 0 to 18446744073709551615"),
    (dict(seed=2**64), ValueError, "seed=18446744073709551616: outside 0 to 18446744073709551615"),
    (dict(duration=0), ValueError, "duration=0: outside 1 to 100000000000 ms"),
    (dict(duration="10"), TypeError, "duration='10': not a whole number"),
    (dict(jobs=0), ValueError, "jobs=0: outside 1 to 1024"),
    (dict(comm="world"), TypeError, "comm='world': not an mpi4py intracommunicator"),
    (dict(in_degree=10), ValueError, "in_degree and max_delay are for model='random'"),
    (dict(model="random", neurons=10, in_degree=10), ValueError, "in_degree=10: above neurons - 1 (9)"),
    (dict(model="random", in_degree=-1), ValueError, "in_degree=-1: outside 0 to 4294967295"),
    (dict(model="random", max_delay=0), ValueError, "max_delay=0: outside 1 to 10000"),
    (dict(model="random", max_delay=10001), ValueError, "max_delay=10001: outside 1 to 10000"),
    (dict(neurons=10, record=[3, 10]), ValueError, "record[1]=10: not below neurons (10)"),
    (dict(record="0"), TypeError, "record='0': expected a sequence of neuron numbers"),
    (dict(record=range(1001)), ValueError, "record=range(0, 1001): more than 1000 neurons"),
    (dict(cells=cells(), neurons=5), ValueError, "cells and edges give the whole network: drop model, neurons"),
    (dict(cells=cells(), model="random"), ValueError, "cells and edges give the whole network"),
    (dict(edges=edges()), ValueError, "edges needs cells"),
    (dict(cells=[1, 2]), TypeError, "cells=[1, 2]: expected a dict of NAME: array (a, b, c, d, v0, u0, sigma, current)"),
    (dict(cells={"a": [1]}), ValueError, "cells={'a': [1]}: no column 'b'"),
    (dict(cells=cells(w=[1] * 5)), ValueError, "cells['w']=[1, 1, 1, 1, 1]: unknown column"),
    (dict(cells=cells(d=[8, 8])), ValueError, "cells['d']=[8, 8]: 2 values where cells['a'] has 5"),
    (dict(cells=cells(c=["-65"] * 5)), TypeError, "cells['c']=['-65', '-65', '-65', '-65', '-65']: not an array of numbers"),
    (dict(cells=cells(c=[[-65]] * 5)), ValueError, "cells['c']=[[-65], [-65], [-65], [-65], [-65]]: not one-dimensional"),
    (dict(cells=cells(c=[-65, NAN, -65, -65, -65])), ValueError, "cells['c'][1]=nan: not finite"),
    (dict(cells=cells(u0=[0, 0, 0, math.inf, 0])), ValueError, "cells['u0'][3]=inf: not finite"),
    (dict(cells=cells(sigma=[0, 0, -1, 0, 0])), ValueError, "cells['sigma'][2]=-1.0: negative"),
    (dict(cells={k: [] for k in "abcd"}), ValueError, "cells: no neurons"),
    (dict(cells=cells(), record=[5]), ValueError, "record[0]=5: not a neuron of cells (5)"),
    (dict(cells=cells(), edges=edges(pre=[0, 1, 2, 3, 5, 0])), ValueError, "edges['pre'][4]=5: no such neuron"),
    (dict(cells=cells(), edges=edges(post=[1, 2, -1, 4, 4, 3])), ValueError, "edges['post'][2]=-1: no such neuron"),
    (dict(cells=cells(), edges=edges(delay=[2, 3, 1, 0, 4, 7])), ValueError, "edges['delay'][3]=0: outside 1 to 10000"),
    (dict(cells=cells(), edges=edges(delay=[2, 3, 1, 4, 4, 10001])), ValueError, "edges['delay'][5]=10001: outside"),
    (dict(cells=cells(), edges=edges(pre=[0, 1.5, 2, 3, 3, 0])), ValueError, "edges['pre'][1]=1.5: not a whole number"),
    (dict(cells=cells(), edges=edges_ms(delay_ms=[2, 3, 1, 0, 4, 7])), ValueError, "edges['delay_ms'][3]=0: outside 1 to"),
    (dict(cells=cells(), edges=edges_ms(delay_ms=[2, 3.5, 1, 1, 4, 7])), ValueError, "edges['delay_ms'][1]=3.5: not a whole"),
    (
        dict(cells=cells(), edges=edges(delay_ms=[2, 3, 1, 4, 4, 7])),
        ValueError,
        "edges['delay_ms']=[2, 3, 1, 4, 4, 7]: the same column as edges['delay']: give one",
    ),
    (
        dict(cells=cells(), edges=edges(weight=[1, 1, 1e39, 1, 1, 1])),
        ValueError,
        "edges['weight'][2]=1e+39: not finite in single precision",
    ),
    (dict(cells=cells(), edges={"pre": [0], "post": [1]}), ValueError, "edges={'pre': [0], 'post': [1]}: no column 'weight'"),
    (dict(neurons=4294967295), MemoryError, "the network needs "),
    (dict(duration=10**11, record=[0] * 1000), MemoryError, "duration=100000000000, record=[0, 0, 0"),
    (
        dict(model="spnet", snapshot_every=1, duration=10**11),
        MemoryError,
        "snapshot_every=1, duration=100000000000: the snapshots need 128000001280000 bytes",
    ),
]


@pytest.mark.parametrize("keywords, error, message", BAD, ids=[m[:40] for _, _, m in BAD])
def test_bad_input_is_refused_before_the_run(zandor, keywords, error, message):
    with pytest.raises(error) as caught:
        zandor.network(**{"duration": 5, **keywords})
    assert str(caught.value).startswith(message), str(caught.value)
    assert "\n" not in str(caught.value)


OUTGROW = """
import resource
import numpy as np
import zandor

n = 100000
# Driven hard, nearly every neuron fires every step.
cells = {"a": np.full(n, 0.02), "b": np.full(n, 0.2), "c": np.full(n, -65.0), "d": np.full(n, 2.0),
         "current": np.full(n, 200.0)}
with open("/proc/self/statm") as f:
    used = int(f.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + (400 << 20), resource.RLIM_INFINITY))
try:
    zandor.network(cells=cells, duration=10**8, jobs=2)
except MemoryError as e:
    print(e)
# What the run held is given back: a run that fits still goes.
print(len(zandor.network(cells=cells, duration=3, jobs=2)["t_ms"]))
"""


def test_spikes_that_outgrow_memory_raise_memory_error():
    """Under an address-space limit, in a process of its own: the spikes of
    a long run fill what is left, and the call raises rather than ending
    the interpreter."""
    if "libasan" in os.environ.get("LD_PRELOAD", ""):
        pytest.skip("ASan's shadow memory takes terabytes of address space: no RLIMIT_AS leaves it room")
    r = subprocess.run([sys.executable, "-c", OUTGROW], capture_output=True, text=True, check=False, timeout=60)
    assert r.returncode == 0, r.stderr
    raised, after = r.stdout.splitlines()
    assert raised.startswith("duration=100000000: the spikes up to step ") and " bytes" in raised, raised
    assert int(after) > 0


# States driven past what a double holds: a weight, a single-precision
# weight, a current and a v0 far outside the model's range.
TWO = {"a": [0.02] * 2, "b": [0.2] * 2, "c": [-65.0] * 2, "d": [8.0] * 2}
FIRES_INTO_1 = {**TWO, "v0": [30.0, -65.0]}


@pytest.mark.parametrize(
    "cells, edges",
    [
        (FIRES_INTO_1, {"pre": [0], "post": [1], "weight": [1e4]}),
        (FIRES_INTO_1, {"pre": [0], "post": [1], "weight": [3e38]}),
        ({**TWO, "current": [0.0, 1e5]}, None),
        ({**TWO, "v0": [-65.0, 1e200]}, None),
    ],
    ids=["weight", "single-weight", "current", "v0"],
)
def test_a_state_that_is_not_finite_raises_the_tools_line(zandor, tmp_path, cells, edges):
    args = ["--cells", write_csv(tmp_path / "cells.csv", cells), "--duration", "100"]
    if edges:
        args += ["--edges", write_csv(tmp_path / "edges.csv", edges)]
    r = subprocess.run([NET_TOOL, *map(str, args)], capture_output=True, text=True, check=False, timeout=60)
    assert r.returncode == 3, r.stderr
    with pytest.raises(FloatingPointError) as raised:
        zandor.network(cells=cells, edges=edges, duration=100)
    assert str(raised.value) == r.stderr.strip().removeprefix("zandor-net: ")
    assert str(raised.value).startswith("neuron 1's state is not finite at ")


def net_tool_refuses(*args):
    """zandor-net ARGS...: the one line it refuses them with."""
    r = subprocess.run([NET_TOOL, *map(str, args)], capture_output=True, text=True, check=False, timeout=60)
    assert (r.returncode, r.stdout) == (2, ""), r.stderr
    assert r.stderr.startswith("zandor-net: ") and r.stderr.count("\n") == 1, r.stderr
    return r.stderr[len("zandor-net: ") : -1]


def network_rows(zandor):
    return [o for o in zandor.options() if "network" in o["jobs"] and o["name"] not in ("help", "version")]


def test_every_network_row_is_the_tools_and_the_modules(zandor):
    """One table: each row is an option of zandor-net, and each keyword of
    network() is a row's, with the row's default."""
    rows = network_rows(zandor)
    help_text = net_tool("--help")
    for row in rows:
        assert " --%s " % row["name"] in help_text, row["name"]
    keywords = {row["keyword"]: row for row in rows if row["keyword"]}
    parameters = inspect.signature(zandor.network).parameters
    # comm is a communicator object, not a field the tool could be given.
    assert set(keywords) == set(parameters) - {"comm"}
    for keyword, row in keywords.items():
        # None stands for the row's default, or for no value at all.
        default = parameters[keyword].default
        assert default is None or str(default) == row["default"], keyword


def test_a_whole_number_out_of_its_range_is_refused_alike(zandor):
    """The bounds of each whole-numbered keyword are its row's, with the same reason."""
    for row in network_rows(zandor):
        if not row["keyword"] or row["kind"] != "whole":
            continue
        lo, hi = row["range"]
        keyword = row["keyword"]
        for value in (lo - 1, hi + 1):
            said = net_tool_refuses("--" + row["name"], value)
            with pytest.raises(ValueError) as caught:
                zandor.network(**{"model": "spnet" if keyword == "snapshot_every" else "izh2003", keyword: value})
            assert said == "--%s '%d': %s" % (row["name"], value, str(caught.value).split(": ", 1)[1]), said
            assert str(caught.value).startswith("%s=%d: outside " % (keyword, value)), str(caught.value)


@pytest.mark.parametrize(
    "args, tool_says, keywords, module_says",
    [
        (
            ["--model", "spnet", "--neurons", 124],
            "--neurons '124': spnet needs 125 or more",
            dict(model="spnet", neurons=124),
            "neurons=124: spnet needs 125 or more",
        ),
        (
            ["--in-degree", 10],
            "--in-degree and --max-delay are for --model random",
            dict(in_degree=10),
            "in_degree and max_delay are for model='random'",
        ),
        (
            ["--model", "random", "--neurons", 10, "--in-degree", 10],
            "--in-degree '10': above --neurons - 1 (9)",
            dict(model="random", neurons=10, in_degree=10),
            "in_degree=10: above neurons - 1 (9)",
        ),
        (
            ["--cells", "c.csv", "--neurons", 5],
            "--cells and --edges give the whole network: drop --model, --neurons, --in-degree and --max-delay",
            dict(cells=CELLS, neurons=5),
            "cells and edges give the whole network: drop model, neurons, in_degree and max_delay",
        ),
        (["--edges", "e.csv"], "--edges needs --cells", dict(edges=EDGES), "edges needs cells"),
        (
            ["--snapshot-every", 1, "--out", "x.h5"],
            "--snapshot-every is for learning synapses: add --stdp",
            dict(snapshot_every=1),
            "snapshot_every is for learning synapses: add stdp=True",
        ),
    ],
    ids=["spnet-small", "in-degree-izh2003", "in-degree-too-big", "files-and-model", "edges-alone", "not-learning"],
)
def test_a_rule_between_fields_says_the_same_in_both(zandor, args, tool_says, keywords, module_says):
    assert net_tool_refuses(*args) == tool_says
    with pytest.raises(ValueError) as caught:
        zandor.network(duration=5, **keywords)
    assert str(caught.value) == module_says
