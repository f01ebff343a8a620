"""docs/examples/fi_curves.py draws its picture headless (MPLBACKEND=Agg)."""
import os
import struct
import subprocess
import sys

from conftest import SOURCE


def test_the_fi_curves_example_writes_its_png(tmp_path):
    out = tmp_path / "fi.png"
    example = os.path.join(SOURCE, "docs", "examples", "fi_curves.py")
    r = subprocess.run([sys.executable, example, str(out)], capture_output=True, text=True, check=False)
    assert r.returncode == 0, r.stderr
    png = out.read_bytes()
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    assert struct.unpack(">II", png[16:24]) == (800, 500)
