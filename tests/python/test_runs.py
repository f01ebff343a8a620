"""The module's arrays against zandor-sweep's CSV, value for value."""
import inspect
import math

import numpy as np
import pytest

from conftest import tool, tool_csv


def tool_args(cell="RS", current=None, window=None, sweeps=None, dt=None, params=None, baseline=None):
    """The command line that asks the tool for the same run."""
    args = ["--cell", cell]
    if current is not None:
        args += ["--current", repr(float(current))]
    if window is not None:
        args += ["--window", "%d,%d" % window]
    if sweeps is not None:
        args += ["--sweeps", sweeps]
    if dt is not None:
        args += ["--dt", repr(float(dt))]
    if baseline is not None:
        args += ["--baseline", repr(float(baseline))]
    for name, value in (params or {}).items():
        args += ["--param", "%s=%r" % (name, float(value))]
    return args


def as_csv(column, values):
    """The fields the tool writes for these values: singles and the F-I
    figures with 9 digits, the clock with 17, empty for NaN."""
    if values.dtype == np.bool_:
        return ["1" if v else "0" for v in values]
    if values.dtype.kind == "i":
        return [str(v) for v in values.tolist()]
    form = "%.17g" if column == "DataCnt" else "%.9g"
    return ["" if math.isnan(v) else form % v for v in values.tolist()]


def assert_same_as_csv(arrays, header, rows):
    assert list(arrays) == header
    assert all(len(a) == len(rows) for a in arrays.values())
    for i, (column, values) in enumerate(arrays.items()):
        assert as_csv(column, values) == [row[i] for row in rows], column


RS_RUNS = [dict(current=c, window=(100, 900), sweeps=2) for c in (-40.25, 0.0, 35.5, 70.0, 123.456, 400.0)]
OTHER_RUNS = [
    dict(),
    dict(cell="TC", current=-600.0, window=(100, 500), dt=0.5, params={"b": 12.5}),
    dict(cell="FS", current=150.0, dt=0.25, params={"a": 0.21, "vpeak": 30}),
    dict(cell="TC", current=0.0, window=(500, 1000), baseline=-80.5),
]


def test_every_option_with_a_keyword_is_a_keyword_of_the_module(zandor):
    keywords = set()
    for f in ("run", "spikes", "fi", "grid", "run_pattern", "network"):
        keywords.update(inspect.signature(getattr(zandor, f)).parameters)
    for option in zandor.options():
        keyword = option["keyword"]
        if keyword is None:
            continue
        if keyword.startswith("zandor."):
            assert callable(getattr(zandor, keyword[len("zandor.") : -len("()")])), keyword
        else:
            assert keyword in keywords, keyword


@pytest.mark.parametrize("kwargs", RS_RUNS + OTHER_RUNS, ids=repr)
def test_run_and_spikes_are_the_tools_rows(zandor, kwargs):
    run = zandor.run(**kwargs)
    assert run["NextV"].dtype == np.float32 and run["DataCnt"].dtype == np.float64
    assert_same_as_csv(run, *tool_csv(*tool_args(**kwargs)))
    spikes = zandor.spikes(**kwargs)
    assert_same_as_csv(spikes, *tool_csv(*tool_args(**kwargs), "--spikes"))
    assert len(spikes["t_ms"]) == run["reset"].sum()


@pytest.mark.parametrize(
    "cell, fi, kwargs",
    [
        ("IB", (-100, 600, 12.5), dict(sweeps=2, window=(100, 900))),
        ("FS", (0, 400, 7.3), dict(dt=0.25)),
    ],
)
def test_fi_is_the_tools_rows_for_any_jobs(zandor, cell, fi, kwargs):
    start, stop, step = fi
    currents = [start + i * step for i in range(int((stop - start) / step + 1e-9) + 1)]
    header, rows = tool_csv(*tool_args(cell, **kwargs), "--fi", "%r:%r:%r" % fi)
    one = zandor.fi(currents, cell=cell, jobs=1, **kwargs)
    assert one["current_pA"].dtype == np.float32
    assert_same_as_csv(one, header, rows)
    assert np.isnan(one["cv_isi"]).any() and not np.isnan(one["cv_isi"]).all()
    for jobs in (2, 7, None):
        other = zandor.fi(np.array(currents), cell=cell, jobs=jobs, **kwargs)
        for column in one:
            assert np.array_equal(other[column], one[column], equal_nan=True), (jobs, column)


def test_fi_reads_currents_of_any_layout(zandor):
    currents = np.arange(0.0, 400.0, 50.0)
    wide = np.full(2 * len(currents), 3.0)
    wide[::2] = currents
    raw = np.zeros(currents.nbytes + 1, np.uint8)
    unaligned = raw[1:].view(np.float64)
    unaligned[:] = currents
    expected = zandor.fi(list(currents), cell="RS")
    for name, layout in (("strided", wide[::2]), ("unaligned", unaligned), ("big-endian", currents.astype(">f8"))):
        got = zandor.fi(layout, cell="RS")
        for column in expected:
            assert np.array_equal(got[column], expected[column], equal_nan=True), (name, column)


def test_fi_of_no_currents_is_empty(zandor):
    empty = zandor.fi([])
    assert list(empty) == ["current_pA", "spikes", "rate_hz", "first_spike_ms", "mean_isi_ms", "cv_isi"]
    assert all(len(a) == 0 for a in empty.values())


def test_numpy_scalars_and_arrays_are_arguments_like_any_other(zandor):
    plain = zandor.run(current=35.5, window=(100, 900), sweeps=2)
    numpy = zandor.run(current=np.float32(35.5), window=np.array([100, 900]), sweeps=np.int64(2), dt=np.float64(1))
    for column in plain:
        assert np.array_equal(plain[column], numpy[column]), column
    listed = zandor.fi([0, 50, 100], cell="CH", jobs=np.int32(2))
    ranged = zandor.fi(range(0, 101, 50), cell="CH")
    assert np.array_equal(listed["rate_hz"], ranged["rate_hz"])


def test_cells_are_the_tools_table(zandor):
    code, listing, _ = tool("--list-cells")
    assert code == 0
    lines = listing.splitlines()[1:]
    cells = zandor.cells()
    assert [c["cell"] for c in cells] == [line.split()[0] for line in lines]
    for cell, line in zip(cells, lines):
        fields = line.split()
        b = fields[7].split("/")
        assert [cell[k] for k in ("C", "k", "vr", "vt", "vpeak", "a")] == [float(f) for f in fields[1:7]]
        assert (cell["b_low"], cell["b"]) == (float(b[0]), float(b[-1]))
        assert (cell["c"], cell["d"]) == (float(fields[8]), float(fields[9]))
        assert line.endswith(cell["rules"])
    # A cell's listed parameters given back are the cell itself.
    tc = next(c for c in cells if c["cell"] == "TC")
    given = {k: tc[k] for k in ("C", "k", "vr", "vt", "vpeak", "a", "c", "d")}
    assert np.array_equal(zandor.run(cell="TC", params=given)["NextV"], zandor.run(cell="TC")["NextV"])


def test_version_and_docstrings(zandor):
    code, out, _ = tool("--version")
    assert code == 0 and out.split()[-1] == zandor.__version__
    assert zandor.__all__
    for name in zandor.__all__:
        function = getattr(zandor, name)
        assert "(*args, **kwargs)" not in str(inspect.signature(function)), name
        for section in ("Returns\n    -------", "Examples\n    --------"):
            assert section in function.__doc__, (name, section)


@pytest.mark.parametrize(
    "cell, axes, kwargs",
    [
        ("RS", {"current": (0, 400, 25), "d": (50, 150, 12.5)}, dict(window=(100, 900))),
        ("IB", {"a": (0.005, 0.03, 0.0025), "b": (2, 8, 0.75), "c": (-60, -50, 5)}, dict(current=600)),
        # TC bursts after a hyperpolarising baseline.
        ("TC", {"current": (-100, 100, 50)}, dict(window=(300, 700), baseline=-60.0)),
    ],
)
@pytest.mark.bound(20)
def test_grid_is_the_tools_rows_for_any_jobs(zandor, cell, axes, kwargs):
    args = tool_args(cell, **kwargs)
    assert_grid_is_the_tools_rows(zandor, axes, dict(cell=cell, **kwargs), args)


@pytest.mark.parametrize(
    "pattern, axes, kwargs, args",
    [
        # Many spikes: every column filled.
        ("tonic-spiking", {"a": (0.01, 0.05, 0.01), "d": (2, 8, 2)}, {}, []),
        # One spike per point: the interval columns empty; the pattern's dt and a given.
        ("B", {"d": (2, 6, 2)}, dict(dt=0.1, params={"a": 0.03}), ["--dt", "0.1", "--param", "a=0.03"]),
        # Three axes, the accommodation rule, b the pattern's own step.
        ("accommodation", {"b": (0.5, 1, 0.25), "c": (-60, -50, 5), "d": (2, 4, 2)}, {}, []),
    ],
)
def test_pattern_grid_is_the_tools_rows_for_any_jobs(zandor, pattern, axes, kwargs, args):
    assert_grid_is_the_tools_rows(zandor, axes, dict(pattern=pattern, **kwargs), ["--feature", pattern, *args])


def assert_grid_is_the_tools_rows(zandor, axes, kwargs, args):
    for name, (start, stop, step) in axes.items():
        args += ["--grid", "%s=%r:%r:%r" % (name, start, stop, step)]
    header, rows = tool_csv(*args)
    assert rows
    grid = zandor.grid(axes, jobs=1, **kwargs)
    assert list(grid) == header
    # The axes' values are written as the shortest text of their single.
    for i, column in enumerate(header[: len(axes)]):
        assert grid[column].dtype == np.float32
        assert np.array_equal(grid[column], np.array([row[i] for row in rows], dtype=np.float32))
    tail = {k: v for k, v in grid.items() if k not in header[: len(axes)]}
    assert_same_as_csv(tail, header[len(axes) :], [row[len(axes) :] for row in rows])
    other = zandor.grid(axes, jobs=2, **kwargs)
    for column in grid:
        assert np.array_equal(other[column], grid[column], equal_nan=True), column


@pytest.mark.parametrize(
    "name, kwargs, args",
    [
        ("tonic-spiking", {}, []),
        ("T", dict(dt=0.1, params={"a": 0.03, "d": 3}), ["--dt", "0.1", "--param", "a=0.03", "--param", "d=3"]),
        ("accommodation", {}, []),
    ],
)
def test_run_pattern_is_the_tools_rows(zandor, name, kwargs, args):
    header, rows = tool_csv("--feature", name, *args)
    run = zandor.run_pattern(name, **kwargs)
    assert list(run) == header and len(run["t_ms"]) == len(rows)
    assert as_csv("t_ms", run["t_ms"]) == [row[0] for row in rows]
    # I, v and u are written as the shortest text that reads back to the double.
    for i, column in enumerate(header[1:], start=1):
        assert run[column].dtype == np.float64
        assert np.array_equal(run[column], np.array([float(row[i]) for row in rows])), column
    spikes = zandor.run_pattern(name, spikes=True, **kwargs)
    assert_same_as_csv(spikes, *tool_csv("--feature", name, "--spikes", *args))
    assert len(spikes["t_ms"]) > 0


def test_patterns_are_the_tools_table(zandor):
    code, listing, _ = tool("--list-features")
    assert code == 0
    lines = listing.splitlines()[1:]
    patterns = zandor.patterns()
    assert len(patterns) == len(lines) == 20
    for p, line in zip(patterns, lines):
        fields = line.split(None, 9)
        assert [p["letter"], p["name"]] == fields[:2]
        keys = ("a", "b", "c", "d", "v0", "tau", "ms")
        assert [float("%g" % p[k]) for k in keys] == [float(f) for f in fields[2:9]]
        assert p["stimulus"] == fields[9]
    # Found by letter too, in any case.
    assert np.array_equal(zandor.run_pattern("a")["v"], zandor.run_pattern(patterns[0]["name"])["v"])
