"""The Processing provider "carter" and its two algorithms."""

from pathlib import Path

from qgis.core import QgsProcessingProvider
from qgis.PyQt.QtGui import QIcon

import carter

from .algorithms import CarterToPoints, PointsToCarter


class CarterProvider(QgsProcessingProvider):
    def id(self):
        return "carter"

    def name(self):
        return "Carter coordinates"

    def longName(self):  # noqa: N802
        return f"Carter coordinates (Kentucky), carter {carter.__version__}"

    def versionInfo(self):  # noqa: N802
        return carter.__version__

    def icon(self):
        return QIcon(str(Path(__file__).resolve().parent / "icon.svg"))

    def loadAlgorithms(self):  # noqa: N802
        self.addAlgorithm(CarterToPoints())
        self.addAlgorithm(PointsToCarter())
