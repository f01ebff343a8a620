"""The built module and the built zandor-sweep, as CTest hands them over."""
import faulthandler
import os
import subprocess
import sys

import pytest

TOOL = os.environ.get("ZANDOR_SWEEP", "")
SOURCE = os.environ.get("ZANDOR_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))


@pytest.fixture(scope="session")
def zandor():
    import zandor as module

    return module


def tool(*args):
    """zandor-sweep ARGS...: (exit code, stdout, stderr)."""
    if not TOOL:
        pytest.fail("ZANDOR_SWEEP names no zandor-sweep (run the tests from CTest)")
    r = subprocess.run([TOOL, *map(str, args)], capture_output=True, text=True, check=False)
    return r.returncode, r.stdout, r.stderr


def tool_csv(*args):
    """The tool's CSV as a header and the rows' fields, as text."""
    code, out, err = tool(*args)
    assert code == 0, err
    lines = out.splitlines()
    return lines[0].split(","), [line.split(",") for line in lines[1:]]


def python(script, **popen):
    """A new interpreter (the one running the tests) on script."""
    return subprocess.Popen([sys.executable, "-c", script], **popen)


# A test that outlasts its bound ends the whole run with every thread's stack:
# a fault that loops inside the module, where no Python signal handler runs,
# then fails in seconds rather than at CTest's timeout. A test may ask for a
# tighter bound with @pytest.mark.bound(SECONDS).
DEFAULT_BOUND = 120


def pytest_configure(config):
    config.addinivalue_line("markers", "bound(seconds): end the run when the test takes longer")


@pytest.fixture(autouse=True)
def bounded(request):
    marker = request.node.get_closest_marker("bound")
    faulthandler.dump_traceback_later(marker.args[0] if marker else DEFAULT_BOUND, exit=True)
    yield
    faulthandler.cancel_dump_traceback_later()
