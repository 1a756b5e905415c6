// carter._carter: the C++ engine for Python. Thin calls into include/carter/carter.hpp; the
// column forms loop in C++ over whole columns, without the GIL, straight into NumPy arrays.
// Failures of the single-value calls become carter.CarterError(code, message).
#include <Python.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "carter/carter.hpp"

namespace py = pybind11;

namespace {

// An engine failure on its way to Python as carter.CarterError.
struct Failure {
  carter::Error error;
};

// Messages quote the text they read, which may hold any byte; Python receives valid text, a byte
// that is no UTF-8 shown as \xc2.
py::str MessageText(const std::string& message) {
  PyObject* text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()),
                                        "backslashreplace");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

template <typename T>
const T& ValueOrThrow(const carter::Result<T>& result) {
  if (!result) throw Failure{result.error()};
  return result.value();
}

// A Python int in the range of the engine's field type T. A value beyond that range is refused
// as a location with that field outside its range (range: the field's range in words); a value
// within it goes to the engine's own range tests.
template <typename T>
T FieldValue(const py::handle& value, const char* name, const char* range) {
  if (!PyLong_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " must be an int");
  }
  int overflow = 0;
  long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
  constexpr auto low = static_cast<long long>(std::numeric_limits<T>::min());
  constexpr auto high = static_cast<long long>(std::numeric_limits<T>::max());
  if (overflow != 0 || number < low || number > high) {
    throw Failure{
        {carter::ErrorCode::InvalidLocation, "Invalid Carter location: " + std::string(range)}};
  }
  return static_cast<T>(number);
}

// A line letter: one ASCII character as given; anything else a character no line has.
char LineField(const py::handle& value, const char* name) {
  if (!PyUnicode_Check(value.ptr())) throw py::type_error(std::string(name) + " must be a str");
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
  if (text == nullptr) throw py::error_already_set();
  return size == 1 ? text[0] : '?';
}

// (ns_footage, ns_line, ew_footage, ew_line, section, letter_index, number), as Location holds it.
using LocationTuple = std::tuple<int, std::string, int, std::string, int, int, int>;

LocationTuple TupleOf(const carter::CarterLocation& location) {
  return {location.nsFootage, std::string(1, location.nsLine),
          location.ewFootage, std::string(1, location.ewLine),
          location.section,   location.letterIndex,
          location.number};
}

carter::CarterLocation LocationOf(const py::handle& nsFootage, const py::handle& nsLine,
                                  const py::handle& ewFootage, const py::handle& ewLine,
                                  const py::handle& section, const py::handle& letterIndex,
                                  const py::handle& number) {
  carter::CarterLocation location;
  location.nsFootage =
      FieldValue<std::int16_t>(nsFootage, "ns_footage", "nsFootage outside 0..32767");
  location.nsLine = LineField(nsLine, "ns_line");
  location.ewFootage =
      FieldValue<std::int16_t>(ewFootage, "ew_footage", "ewFootage outside 0..32767");
  location.ewLine = LineField(ewLine, "ew_line");
  location.section = FieldValue<std::int8_t>(section, "section", "section outside 1..25");
  location.letterIndex =
      FieldValue<std::int8_t>(letterIndex, "letter_index", "letterIndex outside 0..32");
  location.number = FieldValue<std::int8_t>(number, "number", "number outside 0..91");
  return location;
}

// A str of ASCII characters, made without decoding.
PyObject* AsciiText(const char* data, std::size_t size) {
  PyObject* text = PyUnicode_New(static_cast<Py_ssize_t>(size), 127);
  if (text == nullptr) return nullptr;
  std::memcpy(PyUnicode_1BYTE_DATA(text), data, size);
  return text;
}

// The per-row messages of a column form: message k - 1 for a row whose entry is k, None for 0.
class RowErrors {
 public:
  explicit RowErrors(std::size_t rows) : messageOfRow_(rows, 0) {}

  bool Has(std::size_t row) const { return messageOfRow_[row] != 0; }
  void Set(std::size_t row, std::string message) {
    messages_.push_back(std::move(message));
    messageOfRow_[row] = static_cast<std::uint32_t>(messages_.size());
  }
  // The engine's failures of a column call, for the rows that have no message yet.
  void Add(std::vector<carter::RowError>& failures) {
    for (carter::RowError& failure : failures) {
      if (!Has(failure.row)) Set(failure.row, std::move(failure.error.message));
    }
  }

  py::list ToList() const {
    const std::size_t rows = messageOfRow_.size();
    py::list list(static_cast<py::ssize_t>(rows));
    std::vector<py::str> texts;
    texts.reserve(messages_.size());
    for (const std::string& message : messages_) texts.push_back(MessageText(message));
    for (std::size_t row = 0; row < rows; ++row) {
      const std::uint32_t k = messageOfRow_[row];
      PyObject* item = k == 0 ? Py_None : texts[k - 1].ptr();
      Py_INCREF(item);
      PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(row), item);
    }
    return list;
  }

 private:
  std::vector<std::uint32_t> messageOfRow_;
  std::vector<std::string> messages_;
};

// Rows converted between two looks for a signal (Ctrl-C): a few milliseconds of work at most.
constexpr std::size_t RowsBetweenSignalChecks = 4096;

// Raises what a signal handler set (KeyboardInterrupt for Ctrl-C); the GIL is held.
void CheckSignals() {
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

// Runs convert(first, size) over the rows in blocks, without the GIL, between which the signals
// are looked at with it.
template <typename Convert>
void ForEachBlock(std::size_t count, const Convert& convert) {
  for (std::size_t first = 0; first < count; first += RowsBetweenSignalChecks) {
    const std::size_t size = std::min(count - first, RowsBetweenSignalChecks);
    {
      py::gil_scoped_release release;
      convert(first, size);
    }
    CheckSignals();
  }
}

// The failures of a block of rows from first on, given their rows in the whole column.
void FromRow(std::size_t first, std::vector<carter::RowError>& failures) {
  for (carter::RowError& failure : failures) failure.row += first;
}

// Missing values as pandas and NumPy write them: None, NaN, pandas.NA, pandas.NaT. The one test of
// them: the package asks it too (carter._carter.is_missing).
bool IsMissing(PyObject* item) {
  if (item == Py_None) return true;
  if (PyFloat_Check(item)) return std::isnan(PyFloat_AS_DOUBLE(item));
  const std::string_view type = Py_TYPE(item)->tp_name;
  return type == "NAType" || type == "NaTType" || type == "pandas._libs.missing.NAType" ||
         type == "pandas._libs.tslibs.nattype.NaTType";
}

// Carter texts of a column: views of each row's characters, or the reason the row has none.
// owner keeps every viewed object alive while the engine reads without the GIL.
struct TextColumn {
  std::vector<std::string_view> texts;
  py::object owner;
  std::string fixedWidthCharacters;
};

// The message of a row without a Carter text, the command line's for an empty cell.
constexpr const char* MissingText = "Carter text is missing";

// The rows of a tuple of objects: str (as UTF-8) and bytes are texts, anything else a bad row.
void ReadObjectRows(PyObject* rows, TextColumn& column, RowErrors& errors) {
  const Py_ssize_t count = PyTuple_GET_SIZE(rows);
  for (Py_ssize_t row = 0; row < count; ++row) {
    PyObject* item = PyTuple_GET_ITEM(rows, row);
    const auto index = static_cast<std::size_t>(row);
    if (index % RowsBetweenSignalChecks == RowsBetweenSignalChecks - 1) CheckSignals();
    if (PyUnicode_Check(item)) {
      Py_ssize_t size = 0;
      const char* text = PyUnicode_AsUTF8AndSize(item, &size);
      if (text != nullptr) {
        column.texts[index] = std::string_view(text, static_cast<std::size_t>(size));
      } else {
        PyErr_Clear();  // lone surrogates: no UTF-8 for them
        errors.Set(index, "Carter text holds characters that are not valid text");
      }
    } else if (PyBytes_Check(item)) {
      column.texts[index] = std::string_view(PyBytes_AS_STRING(item),
                                             static_cast<std::size_t>(PyBytes_GET_SIZE(item)));
    } else if (IsMissing(item)) {
      errors.Set(index, MissingText);
    } else {
      errors.Set(index, std::string("Carter text must be a str, not ") + Py_TYPE(item)->tp_name);
    }
  }
}

// Appends the code point as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The rows of a contiguous 1-D NumPy array of fixed-width texts ('U': UCS-4, 'S': bytes);
// NumPy drops a row's trailing NUL characters, and so does this.
void ReadFixedWidthRows(const py::array& array, TextColumn& column) {
  const auto rows = static_cast<std::size_t>(array.size());
  const auto itemSize = static_cast<std::size_t>(array.itemsize());
  const bool isUnicode = array.dtype().kind() == 'U';
  const auto* data = static_cast<const unsigned char*>(array.data());
  std::string& characters = column.fixedWidthCharacters;
  std::vector<std::pair<std::size_t, std::size_t>> spans(rows);
  ForEachBlock(rows, [&](std::size_t first, std::size_t size) {
    for (std::size_t row = first; row < first + size; ++row) {
      const unsigned char* item = data + row * itemSize;
      const std::size_t start = characters.size();
      if (isUnicode) {
        std::size_t width = itemSize / 4;
        auto at = [item](std::size_t i) {
          std::uint32_t value;
          std::memcpy(&value, item + 4 * i, 4);
          return value;
        };
        while (width > 0 && at(width - 1) == 0) --width;
        for (std::size_t i = 0; i < width; ++i) AppendUtf8(characters, at(i));
      } else {
        std::size_t width = itemSize;
        while (width > 0 && item[width - 1] == 0) --width;
        characters.append(reinterpret_cast<const char*>(item), width);
      }
      spans[row] = {start, characters.size() - start};
    }
  });
  for (std::size_t row = 0; row < rows; ++row) {
    column.texts[row] = std::string_view(characters).substr(spans[row].first, spans[row].second);
  }
}

std::tuple<py::array_t<double>, py::array_t<double>, py::list> ToLatLongMany(const py::object& rows,
                                                                             carter::Layout layout,
                                                                             bool lenient) {
  const carter::ReadOptions options{layout, lenient};
  TextColumn column;
  std::size_t count = 0;
  const bool isFixedWidth =
      py::isinstance<py::array>(rows) && (rows.cast<py::array>().dtype().kind() == 'U' ||
                                          rows.cast<py::array>().dtype().kind() == 'S');
  py::array fixedWidth;
  if (isFixedWidth) {
    fixedWidth = rows.cast<py::array>();
    if (fixedWidth.ndim() != 1 || !(fixedWidth.flags() & py::array::c_style) ||
        !fixedWidth.dtype().attr("isnative").cast<bool>()) {
      throw py::value_error("text arrays must be one-dimensional, contiguous and in native order");
    }
    count = static_cast<std::size_t>(fixedWidth.size());
  } else {
    column.owner = py::reinterpret_steal<py::object>(PySequence_Tuple(rows.ptr()));
    if (!column.owner) throw py::error_already_set();
    count = static_cast<std::size_t>(PyTuple_GET_SIZE(column.owner.ptr()));
  }
  RowErrors errors(count);
  column.texts.resize(count);
  if (isFixedWidth) {
    ReadFixedWidthRows(fixedWidth, column);
  } else {
    ReadObjectRows(column.owner.ptr(), column, errors);
  }
  // An empty cell, as the command line says of it.
  for (std::size_t row = 0; row < count; ++row) {
    if (!errors.Has(row) && column.texts[row].find_first_not_of(" \t") == std::string_view::npos) {
      errors.Set(row, MissingText);
    }
  }

  py::array_t<double> latitudes(static_cast<py::ssize_t>(count));
  py::array_t<double> longitudes(static_cast<py::ssize_t>(count));
  double* latitude = latitudes.mutable_data();
  double* longitude = longitudes.mutable_data();
  ForEachBlock(count, [&](std::size_t first, std::size_t size) {
    std::vector<carter::RowError> failures = carter::ToLatLongMany(
        column.texts.data() + first, size, latitude + first, longitude + first, options);
    FromRow(first, failures);
    errors.Add(failures);
  });
  // Rows the binding refused (a missing value, no text) are read as empty texts, and fail.
  return {latitudes, longitudes, errors.ToList()};
}

using DoubleColumn = py::array_t<double, py::array::c_style | py::array::forcecast>;

std::tuple<py::list, py::list> ToCarterMany(const DoubleColumn& latitudes,
                                            const DoubleColumn& longitudes, carter::TextForm form) {
  if (latitudes.ndim() != 1 || longitudes.ndim() != 1) {
    throw py::value_error("latitudes and longitudes must be one-dimensional");
  }
  if (latitudes.size() != longitudes.size()) {
    throw py::value_error("latitudes and longitudes must have the same length, not " +
                          std::to_string(latitudes.size()) + " and " +
                          std::to_string(longitudes.size()));
  }
  const auto count = static_cast<std::size_t>(latitudes.size());
  const double* latitude = latitudes.data();
  const double* longitude = longitudes.data();
  constexpr std::size_t width = carter::MaxCarterTextLength;
  std::vector<char> characters(count * width);
  std::vector<std::size_t> lengths(count, 0);
  RowErrors errors(count);
  ForEachBlock(count, [&](std::size_t first, std::size_t size) {
    std::vector<carter::RowError> failures =
        carter::ToCarterMany(latitude + first, longitude + first, size, form,
                             characters.data() + first * width, lengths.data() + first);
    FromRow(first, failures);
    errors.Add(failures);
  });
  py::list texts(static_cast<py::ssize_t>(count));
  for (std::size_t row = 0; row < count; ++row) {
    PyObject* item = Py_None;
    if (errors.Has(row)) {
      Py_INCREF(item);
    } else {
      item = AsciiText(characters.data() + row * width, lengths[row]);
      if (item == nullptr) throw py::error_already_set();
    }
    PyList_SET_ITEM(texts.ptr(), static_cast<Py_ssize_t>(row), item);
  }
  return {texts, errors.ToList()};
}

}  // namespace

PYBIND11_MODULE(_carter, module) {
  module.doc() = "The carter C++ engine; use the carter package, which documents every call.";

  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const Failure& failure) {
      // carter.CarterError(code, message); the package is imported whole by now.
      py::object errorClass = py::module_::import("carter").attr("CarterError");
      py::tuple arguments =
          py::make_tuple(static_cast<int>(failure.error.code), MessageText(failure.error.message));
      PyErr_SetObject(errorClass.ptr(), arguments.ptr());
    }
  });

  module.attr("MAX_CARTER_TEXT_LENGTH") = carter::MaxCarterTextLength;

  py::enum_<carter::Layout>(module, "Layout")
      .value("Auto", carter::Layout::Auto)
      .value("FeetFirst", carter::Layout::FeetFirst)
      .value("SectionFirst", carter::Layout::SectionFirst);
  py::enum_<carter::TextForm>(module, "TextForm")
      .value("Normal", carter::TextForm::Normal)
      .value("Expanded", carter::TextForm::Expanded);

  module.def("error_codes", [] {
    py::list codes;
    for (int code = 1; code <= static_cast<int>(carter::LastErrorCode); ++code) {
      codes.append(py::make_tuple(
          std::string(carter::ErrorCodeName(static_cast<carter::ErrorCode>(code))), code));
    }
    return codes;
  });
  module.def(
      "error_code_name",
      [](int code) {
        return std::string(carter::ErrorCodeName(static_cast<carter::ErrorCode>(code)));
      },
      py::arg("code"));
  module.def(
      "is_missing", [](py::handle value) { return IsMissing(value.ptr()); }, py::arg("value"));
  module.def(
      "row_letter", [](int letterIndex) { return std::string(carter::RowLetter(letterIndex)); },
      py::arg("letter_index"));

  module.def(
      "detect_layout",
      [](std::string_view text) { return ValueOrThrow(carter::DetectLayout(text)); },
      py::arg("text"));

  module.def(
      "parse_carter",
      [](std::string_view text, carter::Layout layout, bool lenient) {
        return TupleOf(ValueOrThrow(carter::ParseCarter(text, {layout, lenient})));
      },
      py::arg("text"), py::arg("layout"), py::arg("lenient"));

  module.def(
      "location_to_latlong",
      [](py::handle nsFootage, py::handle nsLine, py::handle ewFootage, py::handle ewLine,
         py::handle section, py::handle letterIndex, py::handle number) {
        const carter::LatLong point = ValueOrThrow(carter::ToLatLong(
            LocationOf(nsFootage, nsLine, ewFootage, ewLine, section, letterIndex, number)));
        return std::make_pair(point.latitude, point.longitude);
      },
      py::arg("ns_footage"), py::arg("ns_line"), py::arg("ew_footage"), py::arg("ew_line"),
      py::arg("section"), py::arg("letter_index"), py::arg("number"));

  module.def(
      "format_carter",
      [](py::handle nsFootage, py::handle nsLine, py::handle ewFootage, py::handle ewLine,
         py::handle section, py::handle letterIndex, py::handle number, carter::TextForm form) {
        return ValueOrThrow(carter::FormatCarter(
            LocationOf(nsFootage, nsLine, ewFootage, ewLine, section, letterIndex, number), form));
      },
      py::arg("ns_footage"), py::arg("ns_line"), py::arg("ew_footage"), py::arg("ew_line"),
      py::arg("section"), py::arg("letter_index"), py::arg("number"), py::arg("form"));

  module.def(
      "to_latlong",
      [](std::string_view text, carter::Layout layout, bool lenient) {
        const carter::LatLong point = ValueOrThrow(carter::ToLatLong(text, {layout, lenient}));
        return std::make_pair(point.latitude, point.longitude);
      },
      py::arg("text"), py::arg("layout"), py::arg("lenient"));

  module.def(
      "to_carter_location",
      [](double latitude, double longitude) {
        return TupleOf(ValueOrThrow(carter::ToCarterLocation({latitude, longitude})));
      },
      py::arg("latitude"), py::arg("longitude"));

  module.def(
      "to_carter",
      [](double latitude, double longitude, carter::TextForm form) {
        return ValueOrThrow(carter::ToCarter({latitude, longitude}, form));
      },
      py::arg("latitude"), py::arg("longitude"), py::arg("form"));

  module.def(
      "parse_angle",
      [](std::string_view text, bool longitude, bool decimalComma) {
        carter::AngleOptions options;
        options.asWritten = true;  // as people and spreadsheets write angles
        options.kind = longitude ? carter::AngleKind::Longitude : carter::AngleKind::Latitude;
        options.decimalComma = decimalComma;
        return ValueOrThrow(carter::ParseAngle(text, options));
      },
      py::arg("text"), py::arg("longitude"), py::arg("decimal_comma"));

  module.def("to_latlong_many", &ToLatLongMany, py::arg("texts"), py::arg("layout"),
             py::arg("lenient"));
  module.def("to_carter_many", &ToCarterMany, py::arg("latitudes"), py::arg("longitudes"),
             py::arg("form"));
}
