// Fuzz target: the Carter text parser in the feet-first layout, the section-first layout and on
// the first text of a run (layout detection). Checks, whatever the text: the parser returns;
// it writes only the lines its failure cases allow; a location it accepts lies in the ranges of
// its fields; latitude and longitude are left as the rules say; upper or lower case changes
// nothing; a layout, once decided, stays; and the public calls in the same layout agree with
// the dialogue's procedures on the outcome, the values and the words of the messages (for texts
// with bytes above 0x7F, with the same text in plain spaces).
//
// Input: one byte choosing the starting layout, then the first text; a LF byte ends the first
// text and starts a second one, read in the layout the first decided. Texts are cut to 255
// characters, as every text of the program is.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.hpp"
#include "carter/Parser.hpp"
#include "carter/UnicodeText.hpp"

namespace {

using carter::CarterLocation;
using carter::CarterTextLayout;
using carter::Layout;
using carter::fuzz::ExactText;
using carter::fuzz::LineSink;
using carter::fuzz::Require;

constexpr std::string_view Identifier = "ID7";
constexpr std::size_t MaxText = 255;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The scanner's own lines: what it writes when a token is wanted and cannot be cut.
bool IsScannerLine(std::string_view line) {
  return StartsWith(line, "Carter coordinate not complete at id ") ||
         StartsWith(line, "Bad or unexpected character in Carter coordinate, \"");
}

// Every line the parser may write when it fails on a text: alone, or as the second line after
// a scanner line or after the line named with it.
struct FailureCase {
  std::string_view start;
  std::string_view contains;  // a further piece the line holds; empty: none
  bool isSecondLine;
  std::string_view after;  // for a second line: the first line it follows; empty: a scanner line
};

constexpr std::array<FailureCase, 13> FailureCases = {{
    {"Carter coordinate not complete at id ", {}, false, {}},
    {"Bad or unexpected character in Carter coordinate, \"", {}, false, {}},
    {"Error in footage value \"", {}, false, {}},
    {"Error: can't find N, S, E, or W in \"", {}, false, {}},
    {"Error: north or south footages missing at id ", {}, false, {}},
    {"Error: east or west footages missing at id ", {}, false, {}},
    {"Can't convert \"", "\" to integer ", false, {}},  // a number above 32767
    {"Error: 1-minute section number out of range at id ", {}, false, {}},
    {"Error: 5-minute section number, ", ", out of range at id ", false, {}},
    {"Error: Can't find 1-minute section number at id ", {}, true, {}},
    {"Can't find 5-minute section letter at id ", {}, true, {}},
    {"Can't find 5-minute section number at id ", {}, true, {}},
    {"Can't convert \"", "\" to 5-minute section letter at id ", true,
     "Invalid Carter coordinate 5-minute letter \""},
}};

bool Matches(const FailureCase& failure, std::string_view line) {
  return StartsWith(line, failure.start) &&
         (failure.contains.empty() || line.find(failure.contains) != std::string_view::npos);
}

// Whether the lines of a failed parse (not a detection failure) are one allowed case.
bool IsAllowedParseFailure(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (!EndsWith(line, std::string(" at id ") + std::string(Identifier))) return false;
  }
  if (lines.size() == 1) {
    return std::any_of(FailureCases.begin(), FailureCases.end(), [&](const FailureCase& c) {
      return !c.isSecondLine && Matches(c, lines[0]);
    });
  }
  if (lines.size() != 2) return false;
  return std::any_of(FailureCases.begin(), FailureCases.end(), [&](const FailureCase& c) {
    if (!c.isSecondLine || !Matches(c, lines[1])) return false;
    return c.after.empty() ? IsScannerLine(lines[0]) : StartsWith(lines[0], c.after);
  });
}

// The three lines that end the program when the first text's layout cannot be told.
bool EndsWithClosingLines(const std::vector<std::string>& lines, std::string_view text) {
  if (lines.size() < 3) return false;
  const std::size_t n = lines.size();
  const std::string quoted = "  Carter coordinate string \"" + std::string(text) +
                             "\" invalid at id " + std::string(Identifier);
  return lines[n - 3] == "Error: can't tell format of Carter coordinates" &&
         lines[n - 2] == quoted && lines[n - 1] == "  Program terminated.";
}

bool InFieldRanges(const CarterLocation& location) {
  return location.nsFootage >= 0 && (location.nsLine == 'N' || location.nsLine == 'S') &&
         location.ewFootage >= 0 && (location.ewLine == 'E' || location.ewLine == 'W') &&
         location.section >= 1 && location.section <= 25 && location.letterIndex >= 0 &&
         location.letterIndex <= 32 && location.number >= 0 && location.number <= 91;
}

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

struct Outcome {
  bool isRead = false;
  CarterLocation location;
  CarterTextLayout layout;
  std::vector<std::string> lines;
};

Outcome Parse(const CarterTextLayout& start, std::string_view text) {
  Outcome outcome;
  outcome.layout = start;
  LineSink sink;
  outcome.isRead =
      carter::ParseCarterText(outcome.layout, sink, Identifier, text, outcome.location);
  outcome.lines = std::move(sink.lines);
  return outcome;
}

// The lines' words without " at id " and the identifier, joined by "; ".
std::string Words(const std::vector<std::string>& lines) {
  const std::string suffix = " at id " + std::string(Identifier);
  std::string words;
  for (const std::string& line : lines) {
    if (!words.empty()) words += "; ";
    words += EndsWith(line, suffix) ? line.substr(0, line.size() - suffix.size()) : line;
  }
  return words;
}

// The public calls with the layout the dialogue used: lenient, the same outcome and words;
// strict, a text accepted only where lenient accepts it, with the same location.
void CheckPublicCalls(const Outcome& parsed, std::string_view text, bool converted, double latitude,
                      double longitude, const std::vector<std::string>& lines) {
  carter::ReadOptions options;
  options.layout = parsed.layout.format == Layout::FeetFirst ? carter::Layout::FeetFirst
                                                             : carter::Layout::SectionFirst;
  options.lenient = true;
  const carter::Result<carter::LatLong> point = carter::ToLatLong(text, options);
  // The public calls read Unicode spaces as spaces and quote whole characters, where the dialogue
  // reads bytes: a text with bytes above 0x7F is held to the same text with plain spaces instead.
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) > 0x7F; })) {
    std::string storage;
    const carter::Result<carter::LatLong> plain =
        carter::ToLatLong(carter::detail::WithPlainSpaces(text, storage), options);
    Require(plain.ok() == point.ok(), "Unicode spaces read unlike plain ones", text);
    if (plain.ok()) {
      Require(plain.value().latitude == point.value().latitude &&
                  plain.value().longitude == point.value().longitude,
              "Unicode spaces give other values than plain ones", text);
    }
    return;
  }
  Require(point.ok() == converted, "the public call and the dialogue's disagree", text);
  if (point.ok()) {
    Require(point.value().latitude == latitude && point.value().longitude == longitude,
            "the public call gives other values", text);
  } else {
    Require(point.error().message == Words(lines), "the public call gives other words", text);
  }
  options.lenient = false;
  const carter::Result<CarterLocation> strict = carter::ParseCarter(text, options);
  if (strict.ok()) {
    Require(parsed.isRead && strict.value() == parsed.location,
            "a strict read accepts what the lenient one refuses", text);
  } else if (parsed.isRead) {
    Require(strict.error().code == carter::ErrorCode::TrailingText,
            "a strict read refuses for another reason than trailing text", text);
  }
}

// One text in one starting layout: every property of the parse and of the conversion after it.
CarterTextLayout CheckText(const CarterTextLayout& start, std::string_view rawText) {
  const ExactText exact(rawText);
  const std::string_view text = exact.View();
  const Outcome parsed = Parse(start, text);
  const bool wasUndecided = start.format == Layout::Auto;

  // The layout: decided by the first text, never changed afterwards.
  if (!wasUndecided) {
    Require(parsed.layout.format == start.format, "a decided layout changed", text);
    Require(!parsed.layout.programTerminated, "a decided layout ended the program", text);
  }
  if (parsed.layout.programTerminated) {
    Require(wasUndecided && parsed.layout.format == Layout::Auto && !parsed.isRead,
            "the program ended outside the detection of the first text", text);
    Require(EndsWithClosingLines(parsed.lines, text), "closing lines missing or wrong", text);
    // Only the failing scanner call of the detection comes before them.
    Require(
        parsed.lines.size() == 3 || (parsed.lines.size() == 4 && IsScannerLine(parsed.lines[0])),
        "lines before the closing lines", text);
  } else {
    Require(parsed.layout.format != Layout::Auto, "the layout stayed undecided", text);
    if (parsed.isRead) {
      Require(parsed.lines.empty(), "a text that was read wrote lines", text);
      Require(InFieldRanges(parsed.location), "an accepted location is out of its ranges", text);
    } else {
      Require(IsAllowedParseFailure(parsed.lines), "lines of a failed parse not allowed", text);
      Require(parsed.location == CarterLocation{}, "a failed parse left a location", text);
    }
  }

  // Upper and lower case read alike: the same outcome, the same number of lines.
  const Outcome upper = Parse(start, UpperCased(text));
  Require(upper.isRead == parsed.isRead && upper.location == parsed.location &&
              upper.layout.format == parsed.layout.format &&
              upper.layout.programTerminated == parsed.layout.programTerminated &&
              upper.lines.size() == parsed.lines.size(),
          "case changes the parse", text);

  // The shortcut for the forms carter writes reads what the token scanner reads, or leaves the
  // text to it.
  CarterLocation fast;
  if (carter::detail::ReadWrittenForm(text, fast)) {
    CarterLocation scanned;
    carter::detail::Failure failure;
    Require(
        carter::detail::ReadCarterTextByTokens(text, Layout::FeetFirst, true, scanned, failure) &&
            scanned == fast,
        "the shortcut for written forms and the scanner disagree", text);
  }

  // The conversion: the parse's lines and then at most one of its own; the outputs as the
  // rules say.
  CarterTextLayout layout = start;
  LineSink sink;
  double latitude = 99;
  double longitude = 99;
  const bool converted =
      carter::CarterToLatLong(layout, sink, Identifier, text, latitude, longitude);
  Require(layout.format == parsed.layout.format &&
              layout.programTerminated == parsed.layout.programTerminated,
          "conversion and parse decide differently", text);
  Require(sink.lines.size() >= parsed.lines.size() &&
              std::equal(parsed.lines.begin(), parsed.lines.end(), sink.lines.begin()),
          "conversion does not begin with the parse's lines", text);
  const std::size_t own = sink.lines.size() - parsed.lines.size();
  if (!parsed.isRead) {
    Require(!converted && own == 0 && latitude == 0 && longitude == 0,
            "a text that was not read was converted or left values", text);
  } else if (converted) {
    Require(own == 0, "a successful conversion wrote lines", text);
    Require(latitude >= 36.5 && latitude <= 39.25 && longitude >= -89.59 && longitude <= -81.91,
            "a converted location lies outside the grid", text);
  } else {
    Require(own == 1, "a failed conversion wrote other than one line", text);
    Require(longitude == 0, "a failed conversion left a longitude", text);
    const bool isEastWestFailure =
        StartsWith(sink.lines.back(), "Footage from east/west line is out of range at id ");
    Require(isEastWestFailure ? latitude > 36 : latitude == 0,
            "a failed conversion left the wrong latitude", text);
  }
  if (!parsed.layout.programTerminated)
    CheckPublicCalls(parsed, text, converted, latitude, longitude, sink.lines);
  return parsed.layout;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  carter::fuzz::ByteReader reader(data, size);
  CarterTextLayout start;
  switch (reader.Byte() % 3) {
    case 1:
      start.format = Layout::FeetFirst;
      break;
    case 2:
      start.format = Layout::SectionFirst;
      break;
    default:
      break;
  }
  const std::string_view rest = reader.Rest();
  const std::size_t split = rest.find('\n');
  const std::string_view first = rest.substr(0, std::min(split, MaxText));
  const CarterTextLayout decided = CheckText(start, first);
  if (split != std::string_view::npos && !decided.programTerminated) {
    const std::string_view second = rest.substr(split + 1);
    CheckText(decided, second.substr(0, std::min(second.size(), MaxText)));
  }
  return 0;
}
