// The engine for JavaScript: thin C calls into include/carter/carter.hpp, on plain numbers and
// bytes in the module's memory. Texts come in as UTF-8; a column of texts comes as one block,
// each text ended by a zero byte. Texts going out (messages, Carter texts, numbers) are gathered
// in a Text block that the JavaScript side creates, reads and frees. A call that can fail
// returns the engine's error code, 0 for success.
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "carter/carter.hpp"

namespace {

// Bytes handed back to JavaScript.
struct Text {
  std::string bytes;
};

carter::Layout LayoutOf(int layout) {
  return layout == 1   ? carter::Layout::FeetFirst
         : layout == 2 ? carter::Layout::SectionFirst
                       : carter::Layout::Auto;
}

carter::TextForm FormOf(int expanded) {
  return expanded != 0 ? carter::TextForm::Expanded : carter::TextForm::Normal;
}

// A latitude's or a longitude's text read as people and spreadsheets write angles.
carter::AngleOptions AngleOptionsOf(int longitude, int decimalComma) {
  carter::AngleOptions options;
  options.asWritten = true;
  options.kind = longitude != 0 ? carter::AngleKind::Longitude : carter::AngleKind::Latitude;
  options.decimalComma = decimalComma != 0;
  return options;
}

int CodeOf(const carter::Error& error) {
  return static_cast<int>(error.code);
}

// The texts of a column block: count texts, each ended by a zero byte; fewer when the block
// ends early.
std::vector<std::string_view> TextsOf(const char* block, std::size_t size, int count) {
  std::vector<std::string_view> texts;
  texts.reserve(static_cast<std::size_t>(count));
  std::size_t at = 0;
  while (texts.size() < static_cast<std::size_t>(count) && at < size) {
    const void* end = std::memchr(block + at, '\0', size - at);
    const std::size_t stop =
        end == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(end) - block);
    texts.emplace_back(block + at, stop - at);
    at = stop + 1;
  }
  return texts;
}

// The failed rows of a column call, each message written once however many rows share it (a
// list often fails many times alike): into outcomes, per row, 0 where it converted, else 1 plus
// the number of its message; into messages the distinct messages in the order met, each its
// code as one byte, the text and a zero byte.
void PutRowErrors(const std::vector<carter::RowError>& failed, std::size_t count,
                  std::uint32_t* outcomes, Text* messages) {
  std::memset(outcomes, 0, count * sizeof *outcomes);
  messages->bytes.clear();
  std::unordered_map<std::string_view, std::uint32_t> numbers;
  for (const carter::RowError& row : failed) {
    const auto [entry, added] =
        numbers.try_emplace(row.error.message, static_cast<std::uint32_t>(numbers.size()));
    if (added) {
      messages->bytes += static_cast<char>(CodeOf(row.error));
      messages->bytes += row.error.message;
      messages->bytes += '\0';
    }
    outcomes[row.row] = entry->second + 1;
  }
}

// A location from seven numbers: nsFootage, nsLine, ewFootage, ewLine (the lines as character
// codes), section, letterIndex, number. A field beyond its type's range is brought within it at
// the end that the range tests refuse anyway.
carter::CarterLocation LocationOf(const int* fields) {
  const auto field = [](int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
  };
  carter::CarterLocation location;
  location.nsFootage = static_cast<std::int16_t>(field(fields[0], -32768, 32767));
  location.nsLine = static_cast<char>(field(fields[1], 0, 127));
  location.ewFootage = static_cast<std::int16_t>(field(fields[2], -32768, 32767));
  location.ewLine = static_cast<char>(field(fields[3], 0, 127));
  location.section = static_cast<std::int8_t>(field(fields[4], -128, 127));
  location.letterIndex = static_cast<std::int8_t>(field(fields[5], -128, 127));
  location.number = static_cast<std::int8_t>(field(fields[6], -128, 127));
  return location;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void* carter_alloc(std::size_t size) {
  return new char[size == 0 ? 1 : size];
}

EMSCRIPTEN_KEEPALIVE void carter_free(void* memory) {
  delete[] static_cast<char*>(memory);
}

EMSCRIPTEN_KEEPALIVE Text* carter_text_new() {
  return new Text;
}

EMSCRIPTEN_KEEPALIVE void carter_text_delete(Text* text) {
  delete text;
}

EMSCRIPTEN_KEEPALIVE void carter_text_clear(Text* text) {
  text->bytes.clear();
}

EMSCRIPTEN_KEEPALIVE const char* carter_text_data(const Text* text) {
  return text->bytes.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t carter_text_size(const Text* text) {
  return text->bytes.size();
}

// The name of an error code into out ("NotInState").
EMSCRIPTEN_KEEPALIVE void carter_error_code_name(int code, Text* out) {
  out->bytes = carter::ErrorCodeName(static_cast<carter::ErrorCode>(code));
}

// The row letter of letterIndex into out, nothing for an index outside 0..32.
EMSCRIPTEN_KEEPALIVE void carter_row_letter(int letterIndex, Text* out) {
  out->bytes = carter::RowLetter(letterIndex);
}

EMSCRIPTEN_KEEPALIVE int carter_section_in_state(int letterIndex, int number) {
  return carter::SectionInState(letterIndex, number) ? 1 : 0;
}

// The layout of a text: 1 feet first, 2 section first; 0 and the message into message when it
// cannot be told.
EMSCRIPTEN_KEEPALIVE int carter_detect_layout(const char* text, std::size_t size, Text* message) {
  const carter::Result<carter::Layout> layout = carter::DetectLayout({text, size});
  if (!layout) {
    message->bytes = layout.error().message;
    return 0;
  }
  return layout.value() == carter::Layout::FeetFirst ? 1 : 2;
}

// Carter text to latitude and longitude, into point[0] and point[1].
EMSCRIPTEN_KEEPALIVE int carter_to_latlong(const char* text, std::size_t size, int layout,
                                           int lenient, double* point, Text* message) {
  const carter::Result<carter::LatLong> result =
      carter::ToLatLong({text, size}, carter::ReadOptions{LayoutOf(layout), lenient != 0});
  if (!result) {
    message->bytes = result.error().message;
    return CodeOf(result.error());
  }
  point[0] = result.value().latitude;
  point[1] = result.value().longitude;
  return 0;
}

// Carter text to its location, as seven numbers in fields: nsFootage, nsLine, ewFootage, ewLine
// (the lines as character codes), section, letterIndex, number.
EMSCRIPTEN_KEEPALIVE int carter_parse_carter(const char* text, std::size_t size, int layout,
                                             int lenient, int* fields, Text* message) {
  const carter::Result<carter::CarterLocation> result =
      carter::ParseCarter({text, size}, carter::ReadOptions{LayoutOf(layout), lenient != 0});
  if (!result) {
    message->bytes = result.error().message;
    return CodeOf(result.error());
  }
  const carter::CarterLocation& location = result.value();
  fields[0] = location.nsFootage;
  fields[1] = static_cast<unsigned char>(location.nsLine);
  fields[2] = location.ewFootage;
  fields[3] = static_cast<unsigned char>(location.ewLine);
  fields[4] = location.section;
  fields[5] = location.letterIndex;
  fields[6] = location.number;
  return 0;
}

// The point of a location given as the seven numbers of carter_parse_carter.
EMSCRIPTEN_KEEPALIVE int carter_location_to_latlong(const int* fields, double* point,
                                                    Text* message) {
  const carter::Result<carter::LatLong> result = carter::ToLatLong(LocationOf(fields));
  if (!result) {
    message->bytes = result.error().message;
    return CodeOf(result.error());
  }
  point[0] = result.value().latitude;
  point[1] = result.value().longitude;
  return 0;
}

// A location given as the seven numbers of carter_parse_carter as Carter text, into out.
EMSCRIPTEN_KEEPALIVE int carter_format_carter(const int* fields, int expanded, Text* out) {
  const carter::Result<std::string> result =
      carter::FormatCarter(LocationOf(fields), FormOf(expanded));
  if (!result) {
    out->bytes = result.error().message;
    return CodeOf(result.error());
  }
  out->bytes = result.value();
  return 0;
}

// A point to Carter text, into out.
EMSCRIPTEN_KEEPALIVE int carter_to_carter(double latitude, double longitude, int expanded,
                                          Text* out) {
  const carter::Result<std::string> result =
      carter::ToCarter(carter::LatLong{latitude, longitude}, FormOf(expanded));
  if (!result) {
    out->bytes = result.error().message;
    return CodeOf(result.error());
  }
  out->bytes = result.value();
  return 0;
}

// A latitude or longitude text, read as people write angles, into value.
EMSCRIPTEN_KEEPALIVE int carter_parse_angle(const char* text, std::size_t size, int longitude,
                                            int decimalComma, double* value, Text* message) {
  const carter::Result<double> result =
      carter::ParseAngle({text, size}, AngleOptionsOf(longitude, decimalComma));
  if (!result) {
    message->bytes = result.error().message;
    return CodeOf(result.error());
  }
  *value = result.value();
  return 0;
}

// Numbers as the command line writes them, with decimals places, into out, each ended by a line
// feed; an empty text for NaN (a row without a result).
EMSCRIPTEN_KEEPALIVE void carter_format_degrees_many(const double* values, int count, int decimals,
                                                     Text* out) {
  // Room for the longest text, so that each number is written straight into the block.
  out->bytes.resize(carter::MaxDegreesTextLength + 1);
  std::size_t used = 0;
  for (int row = 0; row < count; ++row) {
    if (out->bytes.size() - used < carter::MaxDegreesTextLength + 1) {
      out->bytes.resize(out->bytes.size() * 2);
    }
    char* const at = out->bytes.data() + used;
    char* end = std::isnan(values[row]) ? at : carter::WriteDegrees(at, values[row], decimals);
    *end++ = '\n';
    used = static_cast<std::size_t>(end - out->bytes.data());
  }
  out->bytes.resize(used);
}

// The highest error code: codes run from 1 to it.
EMSCRIPTEN_KEEPALIVE int carter_last_error_code() {
  return static_cast<int>(carter::LastErrorCode);
}

// Carter texts to points by the engine's column call: the texts of block, each ended by a zero
// byte, into latitudes and longitudes (NaN where a row failed); the failures into outcomes and
// messages as PutRowErrors writes them. Returns the texts found in the block; nothing is
// converted when they are fewer than count.
EMSCRIPTEN_KEEPALIVE int carter_to_latlong_many(const char* block, std::size_t size, int count,
                                                int layout, int lenient, double* latitudes,
                                                double* longitudes, std::uint32_t* outcomes,
                                                Text* messages) {
  const std::vector<std::string_view> texts = TextsOf(block, size, count);
  if (texts.size() != static_cast<std::size_t>(count)) return static_cast<int>(texts.size());
  const std::vector<carter::RowError> failed =
      carter::ToLatLongMany(texts.data(), texts.size(), latitudes, longitudes,
                            carter::ReadOptions{LayoutOf(layout), lenient != 0});
  PutRowErrors(failed, texts.size(), outcomes, messages);
  return count;
}

// Points to Carter texts by the engine's column call: the texts into texts, each ended by a zero
// byte (empty where a row failed); the failures into outcomes and messages as PutRowErrors
// writes them.
EMSCRIPTEN_KEEPALIVE void carter_to_carter_many(const double* latitudes, const double* longitudes,
                                                int count, int expanded, std::uint32_t* outcomes,
                                                Text* texts, Text* messages) {
  const auto rows = static_cast<std::size_t>(count);
  std::string slots(rows * carter::MaxCarterTextLength, '\0');
  std::vector<std::size_t> lengths(rows);
  const std::vector<carter::RowError> failed = carter::ToCarterMany(
      latitudes, longitudes, rows, FormOf(expanded), slots.data(), lengths.data());
  PutRowErrors(failed, rows, outcomes, messages);
  texts->bytes.clear();
  texts->bytes.reserve(rows * 21);
  for (std::size_t row = 0; row < rows; ++row) {
    texts->bytes.append(slots, row * carter::MaxCarterTextLength, lengths[row]);
    texts->bytes += '\0';
  }
}

// Latitude or longitude texts to numbers, read as people write angles: the texts of block, each
// ended by a zero byte, into values (NaN where a text is no angle); the failures into outcomes
// and messages as PutRowErrors writes them. Returns the texts found in the block.
EMSCRIPTEN_KEEPALIVE int carter_parse_angle_many(const char* block, std::size_t size, int count,
                                                 int longitude, int decimalComma, double* values,
                                                 std::uint32_t* outcomes, Text* messages) {
  const std::vector<std::string_view> texts = TextsOf(block, size, count);
  const carter::AngleOptions options = AngleOptionsOf(longitude, decimalComma);
  std::vector<carter::RowError> failed;
  for (std::size_t row = 0; row < texts.size(); ++row) {
    const carter::Result<double> value = carter::ParseAngle(texts[row], options);
    if (value) {
      values[row] = value.value();
    } else {
      values[row] = std::nan("");
      failed.push_back({row, value.error()});
    }
  }
  PutRowErrors(failed, texts.size(), outcomes, messages);
  return static_cast<int>(texts.size());
}

}  // extern "C"
