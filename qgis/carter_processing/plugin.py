"""What QGIS loads: the plugin that adds the carter provider to Processing, or, when the
compiled engine does not fit this Python, one that only says so."""

from qgis.core import Qgis, QgsApplication, QgsMessageLog


class CarterPlugin:
    def __init__(self, iface):
        self.iface = iface
        self.provider = None

    def initProcessing(self):  # noqa: N802 (the names QGIS calls)
        if self.provider is not None:  # the desktop calls initGui as well
            return
        from .provider import CarterProvider

        self.provider = CarterProvider()
        QgsApplication.processingRegistry().addProvider(self.provider)

    def initGui(self):  # noqa: N802
        self.initProcessing()

    def unload(self):
        if self.provider is not None:
            QgsApplication.processingRegistry().removeProvider(self.provider)
            self.provider = None


class UnusablePlugin:
    """Adds no algorithm: tells the user, in the message bar and the message log (which
    qgis_process writes to standard error), why the plugin cannot run and how to fix it."""

    def __init__(self, iface, problem):
        self.iface = iface
        self.problem = problem

    def _tell(self):
        QgsMessageLog.logMessage(self.problem, "carter", Qgis.Critical)

    def initProcessing(self):  # noqa: N802
        self._tell()

    def initGui(self):  # noqa: N802
        self._tell()
        if self.iface is not None:
            self.iface.messageBar().pushMessage("carter", self.problem, Qgis.Critical, 0)

    def unload(self):
        pass
