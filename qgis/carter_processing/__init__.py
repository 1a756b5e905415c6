"""The carter plugin: Kentucky's Carter coordinates in the Processing toolbox.

The carter Python package, with its compiled engine, lives in the plugin's folder lib/. The
compiled part is made for one Python version; a QGIS that runs another gets a plain message
instead of a failed import.
"""

import sys
from pathlib import Path

from .compiled import compiled_part_problem

LIBRARY = Path(__file__).resolve().parent / "lib"


def classFactory(iface):  # noqa: N802 (the name QGIS calls)
    problem = compiled_part_problem(LIBRARY)
    if problem is not None:
        from .plugin import UnusablePlugin

        return UnusablePlugin(iface, problem)
    if str(LIBRARY) not in sys.path:
        sys.path.insert(0, str(LIBRARY))
    from .plugin import CarterPlugin

    return CarterPlugin(iface)
