"""Draws the README's pictures of the plugin, headless: the Processing toolbox with the carter
provider, and wells placed by "Carter coordinates to points" on the Carter grid.

    qgis/build-zip.sh && /usr/bin/python3 qgis/draw-pictures.py

Writes docs/qgis-toolbox.png and docs/qgis-wells.png.
"""

import headless

DOCS = headless.ROOT / "docs"
session = headless.start(gui=True)

import carter  # noqa: E402  (the plugin's own copy)
import processing  # noqa: E402
from qgis.core import (  # noqa: E402
    QgsApplication,
    QgsCoordinateReferenceSystem,
    QgsFeature,
    QgsGeometry,
    QgsLineSymbol,
    QgsMapRendererParallelJob,
    QgsMapSettings,
    QgsMarkerSymbol,
    QgsPalLayerSettings,
    QgsPointXY,
    QgsRectangle,
    QgsSingleSymbolRenderer,
    QgsTextFormat,
    QgsVectorLayer,
    QgsVectorLayerSimpleLabeling,
)
from qgis.gui import QgsProcessingToolboxTreeView  # noqa: E402
from qgis.PyQt.QtCore import QSize  # noqa: E402
from qgis.PyQt.QtGui import QColor, QFont  # noqa: E402

# The wells of the picture: identifier and Carter text, in four 5-minute sections.
WELLS = [
    ("W1", "1200FNL 300FEL 10-C-23"),
    ("W2", "10-C-23 2100FSL 1800FWL"),
    ("W3", "0800FSL2200FEL03 D23"),
    ("W4", "1500 FSL x 0700 FWL 21- D-22"),
    ("W5", "22-C-22 900FNL 1100FEL"),
    ("W6", "2500FSL 400FWL 8-C-24"),
    ("W7", "1800FNL 1300FEL 16-D-24"),
]
# Two rows (C, D) of three 5-minute sections (22, 23, 24), in degrees.
WEST, EAST, SOUTH, NORTH = -87.75, -87.5, 36.0 + 40 / 60, 36.0 + 50 / 60


def toolbox():
    view = QgsProcessingToolboxTreeView(None, QgsApplication.processingRegistry())
    view.setFilterString("carter")
    view.expandAll()
    view.setHeaderHidden(True)
    view.resize(360, 110)
    view.show()
    session.application.processEvents()
    view.grab().save(str(DOCS / "qgis-toolbox.png"))


def grid_layer():
    """The 5-minute lines (the sections) and the 1-minute lines inside them."""
    layer = QgsVectorLayer("LineString?crs=EPSG:4267&field=kind:integer", "grid", "memory")
    features = []
    for minute in range(int(round(WEST * 60)), int(round(EAST * 60)) + 1):
        line = [QgsPointXY(minute / 60, SOUTH), QgsPointXY(minute / 60, NORTH)]
        features.append((minute % 5 == 0, line))
    for minute in range(int(round(SOUTH * 60)), int(round(NORTH * 60)) + 1):
        line = [QgsPointXY(WEST, minute / 60), QgsPointXY(EAST, minute / 60)]
        features.append((minute % 5 == 0, line))
    for major, line in features:
        feature = QgsFeature(layer.fields())
        feature.setAttributes([int(major)])
        feature.setGeometry(QgsGeometry.fromPolylineXY(line))
        layer.dataProvider().addFeatures([feature])
    minor = QgsLineSymbol.createSimple({"line_color": "190,180,160", "line_width": "0.2"})
    layer.setRenderer(QgsSingleSymbolRenderer(minor))
    major_layer = QgsVectorLayer("LineString?crs=EPSG:4267", "sections", "memory")
    major_layer.dataProvider().addFeatures(
        [feature for feature in layer.getFeatures() if feature["kind"] == 1]
    )
    major = QgsLineSymbol.createSimple({"line_color": "91,74,46", "line_width": "0.6"})
    major_layer.setRenderer(QgsSingleSymbolRenderer(major))
    return [major_layer, layer]


def section_names():
    layer = QgsVectorLayer("Point?crs=EPSG:4267&field=name:string", "names", "memory")
    for column in range(3):
        for row in range(2):
            latitude = SOUTH + (row + 0.5) * 5 / 60
            longitude = WEST + (column + 0.5) * 5 / 60
            location = carter.to_location(latitude, longitude)
            feature = QgsFeature(layer.fields())
            feature.setAttributes([f"{location.letter}-{location.number}"])
            feature.setGeometry(QgsGeometry.fromPointXY(QgsPointXY(longitude, latitude)))
            layer.dataProvider().addFeatures([feature])
    layer.setRenderer(QgsSingleSymbolRenderer(QgsMarkerSymbol.createSimple({"size": "0"})))
    label(layer, '"name"', 15, QColor(91, 74, 46, 110), bold=True)
    return layer


def label(layer, expression, size, color, bold=False):
    settings = QgsPalLayerSettings()
    settings.fieldName = expression
    settings.isExpression = True
    text = QgsTextFormat()
    font = QFont("DejaVu Sans")
    font.setBold(bold)
    text.setFont(font)
    text.setSize(size)
    text.setColor(color)
    buffer = text.buffer()
    buffer.setEnabled(not bold)
    buffer.setSize(0.8)
    settings.setFormat(text)
    settings.placement = QgsPalLayerSettings.OverPoint if bold else QgsPalLayerSettings.AroundPoint
    settings.dist = 0.8
    layer.setLabeling(QgsVectorLayerSimpleLabeling(settings))
    layer.setLabelsEnabled(True)


def wells_map():
    table = QgsVectorLayer("None?field=well:string&field=carter:string", "wells", "memory")
    for well, text in WELLS:
        feature = QgsFeature(table.fields())
        feature.setAttributes([well, text])
        table.dataProvider().addFeatures([feature])
    points = processing.run(
        "carter:cartertopoints", {"INPUT": table, "OUTPUT": "TEMPORARY_OUTPUT"}
    )["OUTPUT"]
    points = processing.run(
        "carter:pointstocarter", {"INPUT": points, "OUTPUT": "TEMPORARY_OUTPUT"}
    )["OUTPUT"]
    assert points.featureCount() == len(WELLS)
    for feature in points.getFeatures():
        assert not feature["error"], feature.attributes()
    points.setRenderer(
        QgsSingleSymbolRenderer(
            QgsMarkerSymbol.createSimple(
                {"name": "circle", "color": "192,57,43", "outline_color": "white", "size": "2.6"}
            )
        )
    )
    label(points, "\"well\" || '  ' || \"carter\"", 8.5, QColor(30, 30, 30))

    layers = [points, section_names(), *grid_layer()]
    map_settings = QgsMapSettings()
    map_settings.setLayers(layers)
    map_settings.setDestinationCrs(QgsCoordinateReferenceSystem("EPSG:4267"))
    margin = 0.004
    map_settings.setExtent(
        QgsRectangle(WEST - margin, SOUTH - margin, EAST + margin, NORTH + margin)
    )
    map_settings.setOutputSize(QSize(820, 460))
    map_settings.setBackgroundColor(QColor(250, 247, 238))
    job = QgsMapRendererParallelJob(map_settings)
    job.start()
    job.waitForFinished()
    job.renderedImage().save(str(DOCS / "qgis-wells.png"))


try:
    toolbox()
    wells_map()
    print(f"wrote {DOCS / 'qgis-toolbox.png'} and {DOCS / 'qgis-wells.png'}")
finally:
    headless.stop(session)
