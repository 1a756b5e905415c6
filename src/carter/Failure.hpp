// Why reading or converting failed, kept once for both faces of the engine: the public calls
// turn it into an Error, the dialogue's procedures into their message lines.
#pragma once

#include <string>
#include <string_view>

#include "carter/MessageSink.hpp"
#include "carter/carter.hpp"

namespace carter::detail {

// The code and the words of the dialogue's lines, without the identifier that ends each line
// there. A failure has one line, or two for the element that is not found or not a row letter
// ("Carter coordinate not complete", then "Can't find 5-minute section number").
struct Failure {
  ErrorCode code = ErrorCode::NotComplete;
  std::string text;      // the first line; for LayoutUnknown the probe's own line, maybe empty
  std::string moreText;  // the second line, or empty
};

// The message of a first text whose layout cannot be told; in the dialogue the first of its three
// closing lines.
inline constexpr std::string_view LayoutUnknownText =
    "Error: can't tell format of Carter coordinates";

// The public Error: the line, or both lines joined by "; ".
Error ToError(Failure failure);

// The failure's lines as the dialogue writes them: each followed by " at id " and the
// identifier; the latitude and longitude lines by " for identifier = " and the identifier.
// LayoutUnknown writes only the probe's line; its closing lines belong to the caller.
void Report(MessageSink& messages, std::string_view identifier, const Failure& failure);

// Builders of the words: text + "\"" + quoted + "\"" + after.
std::string QuotedText(std::string_view text, std::string_view quoted, std::string_view after = {});

}  // namespace carter::detail
