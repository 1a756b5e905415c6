"""A standalone headless QGIS with the carter plugin from build/qgis/carter.zip, for the scripts
run by hand (the benchmark, the README's pictures). Everything QGIS writes goes to a throwaway
folder under build/qgis/, removed by ``stop``.

    import headless
    session = headless.start(gui=False)
    ...
    headless.stop(session)
"""

import os
import shutil
import sys
import tempfile
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


class Session:
    def __init__(self, work, application, plugin):
        self.work = work  # the throwaway folder; work / "data" is free for the caller
        self.application = application
        self.plugin = plugin


def start(gui=False):
    build = ROOT / "build" / "qgis"
    build.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(prefix="session.", dir=build))
    for name in ("home", "runtime", "tmp", "profile", "plugins", "data"):
        (work / name).mkdir()
    (work / "runtime").chmod(0o700)
    os.environ.update(
        HOME=str(work / "home"),
        XDG_RUNTIME_DIR=str(work / "runtime"),
        TMPDIR=str(work / "tmp"),
        QGIS_CUSTOM_CONFIG_PATH=str(work / "profile"),
        QT_QPA_PLATFORM="offscreen",
    )
    tempfile.tempdir = str(work / "tmp")
    with zipfile.ZipFile(build / "carter.zip") as archive:
        archive.extractall(work / "plugins")
    sys.path[:0] = [str(work / "plugins"), "/usr/share/qgis/python/plugins"]

    from qgis.core import QgsApplication

    application = QgsApplication([], gui)
    application.initQgis()
    from processing.core.Processing import Processing

    Processing.initialize()
    import carter_processing

    plugin = carter_processing.classFactory(None)
    plugin.initProcessing()
    return Session(work, application, plugin)


def stop(session):
    shutil.rmtree(session.work)
