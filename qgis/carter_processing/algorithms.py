"""The provider's two algorithms: a field of Carter texts to points on NAD27, and points in any
coordinate system to Carter texts. Both convert through the carter package's column calls, a
chunk of rows at a time."""

import math
from pathlib import Path

from qgis.core import (
    QgsApplication,
    QgsCoordinateReferenceSystem,
    QgsCoordinateTransform,
    QgsCsException,
    QgsDatumTransform,
    QgsFeatureRequest,
    QgsFeatureSink,
    QgsField,
    QgsFields,
    QgsGeometry,
    QgsPoint,
    QgsProcessing,
    QgsProcessingAlgorithm,
    QgsProcessingException,
    QgsProcessingOutputNumber,
    QgsProcessingParameterDefinition,
    QgsProcessingParameterBoolean,
    QgsProcessingParameterEnum,
    QgsProcessingParameterFeatureSink,
    QgsProcessingParameterFeatureSource,
    QgsProcessingParameterField,
    QgsRectangle,
    QgsWkbTypes,
)
from qgis.PyQt.QtCore import QVariant
from qgis.PyQt.QtGui import QIcon

import carter

# Rows converted by one call of the package; progress and the cancel button are seen between
# chunks.
CHUNK_ROWS = 5000

# Failed rows named one by one in the log; the rest are counted.
FAILURES_LISTED = 10

# The layouts offered, in the order of the choice's numbers: the package's name, the label.
LAYOUTS = (
    ("auto", "Told by each text (feet first or section first)"),
    ("feet_first", "Feet first: 1200FNL 300FEL 10-C-23"),
    ("section_first", "Section first: 10-C-23 1200FNL 300FEL"),
)

# The datum of the Carter grid.
NAD27_ID = "EPSG:4267"

# Kentucky in longitude and latitude, for the transformations that serve its points.
KENTUCKY = QgsRectangle(-89.57, 36.5, -81.96, 39.14)

# A transformation accurate to worse than this (metres), or of unknown accuracy, is warned of.
COARSE_METRES = 2.0

FEET_PER_METRE = 1 / 0.3048

KEEP_COLUMNS_LABEL = "Keep input fields named like the added ones (the new ones get _2)"

_ASCII_LOWER = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")


def _same_name(a, b):
    """Field names compared as the command line compares column headers: blanks around them
    ignored, ASCII letters in any case."""
    return a.strip(" \t").translate(_ASCII_LOWER) == b.strip(" \t").translate(_ASCII_LOWER)


def find_field(names, wanted, default="carter"):
    """The index of the field named ``wanted`` (exactly, else in any case), or, with no name
    given, of the field named ``default`` in any case."""
    if wanted:
        if wanted in names:
            return names.index(wanted)
        for index, name in enumerate(names):
            if _same_name(name, wanted):
                return index
        raise QgsProcessingException(f'The input has no field named "{wanted}".')
    for index, name in enumerate(names):
        if _same_name(name, default):
            return index
    raise QgsProcessingException(
        f"The input has no field named {default} (any case): choose the field that holds the "
        "Carter texts."
    )


def place_fields(names, added, keep_columns=False):
    """Where the added fields go, by the command line's rule: each takes the place of the
    input's first field of its name (blanks around it ignored, ASCII letters in any case, as a
    GeoPackage compares names) not taken by another yet, so that no stale value stays under the
    name; with ``keep_columns``, or when the input has none of that name, it comes after the
    input's fields, with "_2", "_3", ... behind its name while that is taken.

    Gives the added fields' names, the index of the input field each replaces (None for one
    appended), and the input's names of the fields replaced."""
    taken = list(names)
    replaced_by = [None] * len(names)
    out_names, replaces, replaced_names = [], [], []
    for number, name in enumerate(added):
        place = None
        if not keep_columns:
            place = next(
                (
                    index
                    for index, other in enumerate(names)
                    if replaced_by[index] is None and _same_name(other, name)
                ),
                None,
            )
        unique = name
        if place is not None:
            replaced_by[place] = number
            replaced_names.append(names[place])
        else:
            suffix = 2
            while any(_same_name(other, unique) for other in taken):
                unique = f"{name}_{suffix}"
                suffix += 1
            taken.append(unique)
        out_names.append(unique)
        replaces.append(place)
    return out_names, replaces, replaced_names


def _added_fields(fields, added, keep_columns):
    """The output's fields (the input's, some replaced by new ones, then the new ones that
    replace none), the index of each new one, and the input's names of those replaced."""
    names, replaces, replaced_names = place_fields(
        fields.names(), [name for name, _ in added], keep_columns
    )
    out = QgsFields()
    new_at = {place: number for number, place in enumerate(replaces) if place is not None}
    for index in range(fields.count()):
        if index in new_at:
            number = new_at[index]
            out.append(QgsField(names[number], added[number][1]))
        else:
            out.append(fields.at(index), fields.fieldOrigin(index), fields.fieldOriginIndex(index))
    indexes = []
    for number, ((_, kind), place) in enumerate(zip(added, replaces)):
        if place is None:
            out.append(QgsField(names[number], kind))
            indexes.append(out.count() - 1)
        else:
            indexes.append(place)
    return out, indexes, replaced_names


def _report_replaced(feedback, replaced_names):
    """Says once which of the input's fields now hold the new values."""
    if not replaced_names:
        return
    quoted = ", ".join(f'"{name}"' for name in replaced_names)
    many = len(replaced_names) > 1
    feedback.pushInfo(
        f"The input's field{'s' if many else ''} {quoted} hold{'' if many else 's'} the new "
        'values (the advanced option "Keep input fields", KEEP_COLUMNS, keeps the old ones).'
    )


def _chunks(features, size):
    chunk = []
    for feature in features:
        chunk.append(feature)
        if len(chunk) == size:
            yield chunk
            chunk = []
    if chunk:
        yield chunk


def _text(value):
    """A field's value as the package reads it: a text, None for a missing value."""
    if isinstance(value, str):
        return value
    if value is None or (isinstance(value, QVariant) and value.isNull()):
        return None
    return str(value)


class _Failures:
    """The rows that failed: counted, the first few kept for the log."""

    def __init__(self):
        self.count = 0
        self.listed = []

    def add(self, feature_id, message):
        self.count += 1
        if len(self.listed) < FAILURES_LISTED:
            self.listed.append(f"feature {feature_id}: {message}")

    def report(self, feedback, total, error_field):
        feedback.pushInfo(f"{total - self.count} of {total} rows converted.")
        if self.count == 0:
            return
        feedback.pushWarning(
            f"{self.count} of {total} rows not converted: kept without a result, their message "
            f'in the field "{error_field}".'
        )
        for line in self.listed:
            feedback.pushInfo("  " + line)
        if self.count > len(self.listed):
            feedback.pushInfo(f"  ... and {self.count - len(self.listed)} more.")


class _CarterAlgorithm(QgsProcessingAlgorithm):
    def group(self):
        return ""

    def groupId(self):  # noqa: N802 (the names QGIS calls)
        return ""

    def icon(self):
        return QIcon(str(Path(__file__).resolve().parent / "icon.svg"))

    def createInstance(self):  # noqa: N802
        return type(self)()

    def _add_keep_columns(self):
        keep = QgsProcessingParameterBoolean(
            self.KEEP_COLUMNS, KEEP_COLUMNS_LABEL, defaultValue=False, optional=True
        )
        keep.setFlags(keep.flags() | QgsProcessingParameterDefinition.FlagAdvanced)
        self.addParameter(keep)

    def _source(self, parameters, context):
        source = self.parameterAsSource(parameters, self.INPUT, context)
        if source is None:
            raise QgsProcessingException(self.invalidSourceError(parameters, self.INPUT))
        return source

    def _sink(self, parameters, context, fields, geometry_type, crs):
        sink, destination = self.parameterAsSink(
            parameters,
            self.OUTPUT,
            context,
            fields,
            geometry_type,
            crs,
            QgsFeatureSink.RegeneratePrimaryKey,
        )
        if sink is None:
            raise QgsProcessingException(self.invalidSinkError(parameters, self.OUTPUT))
        return sink, destination


class CarterToPoints(_CarterAlgorithm):
    INPUT = "INPUT"
    FIELD = "FIELD"
    LAYOUT = "LAYOUT"
    LENIENT = "LENIENT"
    KEEP_COLUMNS = "KEEP_COLUMNS"
    OUTPUT = "OUTPUT"

    def name(self):
        return "cartertopoints"

    def displayName(self):  # noqa: N802
        return "Carter coordinates to points"

    def tags(self):
        return ["carter", "kentucky", "wells", "nad27", "geocode", "location"]

    def shortHelpString(self):  # noqa: N802
        return (
            "Gives every row of a table or a layer a point on NAD27 (EPSG:4267) from its "
            "Carter coordinate, such as 1200FNL 300FEL 10-C-23 (feet first) or "
            "10-C-23 1200FNL 300FEL (section first).\n\n"
            "Carter field: the field of the Carter texts; left empty, the field named carter "
            "(any case).\n"
            "Layout: told by each text, or every text feet first or section first.\n"
            "Lenient: text after the last element (a remark) is ignored instead of refused.\n\n"
            "The output keeps every field and adds latitude, longitude and error. A field of "
            "the input named like one of them (in any case), as in the output of an earlier "
            "run, holds the new values in its place, as the log says; with the advanced "
            'option "Keep input fields" it is kept and the new one named latitude_2. '
            "A row that cannot be converted is kept without a location, with its message in "
            "error; the log counts them."
        )

    def initAlgorithm(self, config=None):  # noqa: N802
        self.addParameter(
            QgsProcessingParameterFeatureSource(
                self.INPUT, "Input table or layer", [QgsProcessing.TypeVector]
            )
        )
        self.addParameter(
            QgsProcessingParameterField(
                self.FIELD,
                "Carter field (empty: the field named carter)",
                parentLayerParameterName=self.INPUT,
                optional=True,
            )
        )
        self.addParameter(
            QgsProcessingParameterEnum(
                self.LAYOUT, "Layout", options=[label for _, label in LAYOUTS], defaultValue=0
            )
        )
        self.addParameter(
            QgsProcessingParameterBoolean(
                self.LENIENT, "Lenient: ignore text after the last element", defaultValue=False
            )
        )
        self._add_keep_columns()
        self.addParameter(
            QgsProcessingParameterFeatureSink(
                self.OUTPUT, "Points", QgsProcessing.TypeVectorPoint
            )
        )
        self.addOutput(QgsProcessingOutputNumber("CONVERTED", "Rows converted"))
        self.addOutput(QgsProcessingOutputNumber("FAILED", "Rows not converted"))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        source = self._source(parameters, context)
        fields = source.fields()
        wanted = self.parameterAsString(parameters, self.FIELD, context)
        column = find_field(fields.names(), wanted)
        layout = LAYOUTS[self.parameterAsEnum(parameters, self.LAYOUT, context)][0]
        lenient = self.parameterAsBool(parameters, self.LENIENT, context)
        keep_columns = self.parameterAsBool(parameters, self.KEEP_COLUMNS, context)
        out_fields, (latitude_at, longitude_at, error_at), replaced = _added_fields(
            fields,
            (
                ("latitude", QVariant.Double),
                ("longitude", QVariant.Double),
                ("error", QVariant.String),
            ),
            keep_columns,
        )
        error_field = out_fields.at(error_at).name()
        sink, destination = self._sink(
            parameters,
            context,
            out_fields,
            QgsWkbTypes.Point,
            QgsCoordinateReferenceSystem(NAD27_ID),
        )
        feedback.pushInfo(
            f'Carter texts from the field "{fields.at(column).name()}", layout {layout}'
            + (", lenient." if lenient else ".")
        )
        _report_replaced(feedback, replaced)

        total = source.featureCount()
        done = 0
        failures = _Failures()
        request = QgsFeatureRequest().setFlags(QgsFeatureRequest.NoGeometry)
        for chunk in _chunks(source.getFeatures(request), CHUNK_ROWS):
            if feedback.isCanceled():
                break
            latitudes, longitudes, errors = carter.to_latlong_many(
                [_text(feature.attribute(column)) for feature in chunk],
                layout=layout,
                lenient=lenient,
            )
            for feature, latitude, longitude, error in zip(
                chunk, latitudes.tolist(), longitudes.tolist(), errors
            ):
                # The new fields set in place: the input's values never cross into Python.
                # Each is set on every row, as a replaced one holds an earlier run's value.
                feature.setFields(out_fields, False)
                feature.resizeAttributes(out_fields.count())
                if error is None:
                    feature.setGeometry(QgsGeometry(QgsPoint(longitude, latitude)))
                else:
                    # A layer's own points are no result: a failed row has none.
                    feature.clearGeometry()
                    failures.add(feature.id(), error)
                    latitude = longitude = None
                feature.setAttribute(latitude_at, latitude)
                feature.setAttribute(longitude_at, longitude)
                feature.setAttribute(error_at, error)
            sink.addFeatures(chunk, QgsFeatureSink.FastInsert)
            done += len(chunk)
            if total > 0:
                feedback.setProgress(100.0 * done / total)
        failures.report(feedback, done, error_field)
        return {
            self.OUTPUT: destination,
            "CONVERTED": done - failures.count,
            "FAILED": failures.count,
        }


def _point_of(geometry):
    """The one point of a feature's geometry, or None and why there is none."""
    if geometry.isNull() or geometry.isEmpty():
        return None, "The feature has no point"
    if geometry.isMultipart():
        points = geometry.asMultiPoint()
        if len(points) != 1:
            return None, f"The feature holds {len(points)} points; a Carter text is of one point"
        return points[0], None
    return geometry.asPoint(), None


def _feet(metres):
    feet = metres * FEET_PER_METRE
    return f"{metres:g} m ({feet:.1f} ft)" if feet < 10 else f"{metres:g} m ({feet:.0f} ft)"


def _grid_advice(source_crs, nad27):
    """How to get a better transformation: the most accurate one for Kentucky that needs grids
    not installed here, with their names and where to put them."""
    missing = [
        operation
        for operation in QgsDatumTransform.operations(source_crs, nad27)
        if not operation.isAvailable and operation.accuracy >= 0 and operation.grids
    ]
    # Those made for the whole state first, else those for a part of it.
    missing = [operation for operation in missing if operation.bounds.contains(KENTUCKY)] or [
        operation for operation in missing if operation.bounds.intersects(KENTUCKY)
    ]
    proj_folder = Path(QgsApplication.qgisSettingsDirPath()) / "proj"
    install = (
        f"into the folder {proj_folder} (the folder proj of the QGIS profile; Settings > User "
        "Profiles > Open Active Profile Folder), or run projsync --file NAME (Debian: proj-bin) "
        "for each, then start QGIS again"
    )
    if not missing:
        return (
            "Install the NADCON grid us_noaa_conus.tif (https://cdn.proj.org/us_noaa_conus.tif) "
            + install
            + "."
        )
    best = min(missing, key=lambda operation: operation.accuracy)
    grids = [grid for grid in best.grids]
    files = ", ".join(grid.shortName + (f" ({grid.url})" if grid.url else "") for grid in grids)
    return (
        f'The transformation "{best.name}", accurate to {_feet(best.accuracy)}, needs the grid '
        f"files {files}, which are not installed. Download them {install}. Project > "
        "Properties > Transformations chooses the transformation a project uses."
    )


def report_transformation(transform, feedback):
    """Logs the operation QGIS used to reach NAD27 and its accuracy, and warns when it is a
    ballpark one or a coarse one."""
    source_crs = transform.sourceCrs()
    if transform.isShortCircuited():
        feedback.pushInfo(f"The points are on NAD27 ({NAD27_ID}) already: no transformation.")
        return
    details = transform.instantiatedCoordinateOperationDetails()
    accuracy = details.accuracy
    feedback.pushInfo(
        f"Transformation from {source_crs.authid() or source_crs.description()} to NAD27 "
        f"({NAD27_ID}): {details.name}; accuracy "
        + (_feet(accuracy) if accuracy >= 0 else "unknown")
        + "."
    )
    ballpark = accuracy < 0 or "ballpark" in details.name.lower()
    if transform.fallbackOperationOccurred():
        ballpark = True
    if not ballpark and accuracy <= COARSE_METRES:
        return
    if ballpark:
        cost = (
            "a ballpark transformation, which shifts no datum: in Kentucky that puts every "
            "Carter text tens of feet off (NAD27 lies about 10 m, some 30 ft, from NAD83 and "
            "WGS 84 there)."
        )
    else:
        cost = (
            f"a coarse transformation, accurate to {_feet(accuracy)} only: the Carter texts "
            "can be that far off."
        )
    feedback.pushWarning(
        f'QGIS moves these points to NAD27 by "{details.name}", {cost} '
        + _grid_advice(source_crs, transform.destinationCrs())
    )


class PointsToCarter(_CarterAlgorithm):
    INPUT = "INPUT"
    EXPANDED = "EXPANDED"
    KEEP_COLUMNS = "KEEP_COLUMNS"
    OUTPUT = "OUTPUT"

    def name(self):
        return "pointstocarter"

    def displayName(self):  # noqa: N802
        return "Points to Carter coordinates"

    def tags(self):
        return ["carter", "kentucky", "wells", "nad27", "location"]

    def shortHelpString(self):  # noqa: N802
        return (
            "Gives every point of a layer its Carter coordinate, such as 2427FNL0967FWL22 M54 "
            "(normal, 20 characters) or 2427 FNL x 0967 FWL 22- M-54 (expanded, 28 "
            "characters).\n\n"
            "The points may be in any coordinate system: QGIS transforms them to NAD27 "
            "(EPSG:4267), the datum of the Carter grid, with the project's transformation "
            "settings. The log names the transformation and its accuracy, and warns when it "
            "is a ballpark or coarse one (for NAD83 or WGS 84 points when the NADCON grid is "
            "not installed), which puts the texts tens of feet off.\n\n"
            "The output keeps every feature and field and adds carter and error. A field of "
            "the input named like one of them (in any case), as the Carter field of a well "
            "list, holds the new values in its place, as the log says; with the advanced "
            'option "Keep input fields" it is kept and the new one named carter_2. '
            "A point that cannot be converted (outside Kentucky, no point) gets an empty "
            "carter and its message in error; the log counts them."
        )

    def initAlgorithm(self, config=None):  # noqa: N802
        self.addParameter(
            QgsProcessingParameterFeatureSource(
                self.INPUT, "Input point layer", [QgsProcessing.TypeVectorPoint]
            )
        )
        self.addParameter(
            QgsProcessingParameterBoolean(
                self.EXPANDED,
                "Expanded form (2427 FNL x 0967 FWL 22- M-54)",
                defaultValue=False,
            )
        )
        self._add_keep_columns()
        self.addParameter(
            QgsProcessingParameterFeatureSink(
                self.OUTPUT, "Points with Carter coordinates", QgsProcessing.TypeVectorPoint
            )
        )
        self.addOutput(QgsProcessingOutputNumber("CONVERTED", "Points converted"))
        self.addOutput(QgsProcessingOutputNumber("FAILED", "Points not converted"))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802
        source = self._source(parameters, context)
        source_crs = source.sourceCrs()
        if not source_crs.isValid():
            raise QgsProcessingException(
                "The input layer has no coordinate reference system: set it (Layer Properties "
                "> Source) so that its points can be transformed to NAD27."
            )
        nad27 = QgsCoordinateReferenceSystem(NAD27_ID)
        transform = QgsCoordinateTransform(source_crs, nad27, context.transformContext())
        expanded = self.parameterAsBool(parameters, self.EXPANDED, context)
        keep_columns = self.parameterAsBool(parameters, self.KEEP_COLUMNS, context)
        fields = source.fields()
        out_fields, (carter_at, error_at), replaced = _added_fields(
            fields, (("carter", QVariant.String), ("error", QVariant.String)), keep_columns
        )
        error_field = out_fields.at(error_at).name()
        sink, destination = self._sink(
            parameters, context, out_fields, source.wkbType(), source_crs
        )
        _report_replaced(feedback, replaced)

        total = source.featureCount()
        done = 0
        transformed = reported = False
        failures = _Failures()
        for chunk in _chunks(source.getFeatures(), CHUNK_ROWS):
            if feedback.isCanceled():
                break
            latitudes = []
            longitudes = []
            problems = {}
            for row, feature in enumerate(chunk):
                latitude = longitude = math.nan
                point, problem = _point_of(feature.geometry())
                if point is not None:
                    try:
                        moved = transform.transform(point)
                        longitude, latitude = moved.x(), moved.y()
                        transformed = True
                    except QgsCsException as error:
                        problem = f"The point cannot be transformed to NAD27: {error}"
                    if problem is None and not math.isfinite(latitude + longitude):
                        problem = "The point cannot be transformed to NAD27"
                    elif problem is None and longitude > 0:
                        # The package reads a longitude without its sign, as west; a point
                        # east of Greenwich is not in Kentucky.
                        problem = f"Longitude {longitude:.6f} east is outside of Kentucky"
                if problem is not None:
                    problems[row] = problem
                latitudes.append(latitude)
                longitudes.append(longitude)
            # The operation is known once QGIS has transformed a point.
            if transformed and not reported:
                report_transformation(transform, feedback)
                reported = True
            texts, errors = carter.to_carter_many(latitudes, longitudes, expanded=expanded)
            for row, problem in problems.items():
                texts[row] = None
                errors[row] = problem
            for feature, text, error in zip(chunk, texts, errors):
                feature.setFields(out_fields, False)
                feature.resizeAttributes(out_fields.count())
                if error is not None:
                    failures.add(feature.id(), error)
                feature.setAttribute(carter_at, text)
                feature.setAttribute(error_at, error)
            sink.addFeatures(chunk, QgsFeatureSink.FastInsert)
            done += len(chunk)
            if total > 0:
                feedback.setProgress(100.0 * done / total)
        failures.report(feedback, done, error_field)
        return {
            self.OUTPUT: destination,
            "CONVERTED": done - failures.count,
            "FAILED": failures.count,
        }
