"""A headless QGIS with Processing and the carter plugin loaded from the unpacked zip, as
qgis/run-tests.sh lays it out (QGIS_PLUGINPATH, a throwaway profile and home)."""

import os
import sys
from pathlib import Path

import pytest

PLUGINS = Path(os.environ["QGIS_PLUGINPATH"])
sys.path[:0] = [str(PLUGINS), "/usr/share/qgis/python/plugins"]

from qgis.core import QgsApplication  # noqa: E402

# Kept for the whole run: QGIS, Processing and the plugin (and so its provider).
_qgis = QgsApplication([], False)
_qgis.initQgis()

from processing.core.Processing import Processing  # noqa: E402

Processing.initialize()

import carter_processing  # noqa: E402

_plugin = carter_processing.classFactory(None)
_plugin.initProcessing()


@pytest.fixture(scope="session")
def plugin_folder():
    return PLUGINS / "carter_processing"
