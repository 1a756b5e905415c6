// Failures as public errors and as the dialogue's message lines.
#include "carter/Failure.hpp"

#include <utility>

namespace carter::detail {

namespace {

void ReportLine(MessageSink& messages, std::string_view text, std::string_view idPrefix,
                std::string_view identifier) {
  std::string line;
  line.reserve(text.size() + idPrefix.size() + identifier.size());
  line += text;
  line += idPrefix;
  line += identifier;
  messages.Line(line);
}

}  // namespace

// Takes the failure by value, so a caller done with its own can move it in and the text moves on
// into the Error.
Error ToError(Failure failure) {
  // This code gets one fixed message; whatever text and moreText hold is dropped.
  if (failure.code == ErrorCode::LayoutUnknown)
    return {failure.code, std::string(LayoutUnknownText)};
  // An Error has a single message, so both parts are joined, "a" and "b" giving "a; b", where
  // Report writes two lines.
  if (!failure.moreText.empty()) {
    failure.text += "; ";
    failure.text += failure.moreText;
  }
  return {failure.code, std::move(failure.text)};
}

void Report(MessageSink& messages, std::string_view identifier, const Failure& failure) {
  const bool isPointOutside =
      failure.code == ErrorCode::LongitudeOutside || failure.code == ErrorCode::LatitudeOutside;
  const std::string_view idPrefix = isPointOutside ? " for identifier = " : " at id ";
  // Each part present ends with the identifier; with both empty, nothing is written.
  if (!failure.text.empty()) ReportLine(messages, failure.text, idPrefix, identifier);
  if (!failure.moreText.empty()) ReportLine(messages, failure.moreText, idPrefix, identifier);
}

std::string QuotedText(std::string_view text, std::string_view quoted, std::string_view after) {
  std::string words;
  // The 2 counts the quote marks.
  words.reserve(text.size() + quoted.size() + after.size() + 2);
  words += text;
  words += '"';
  // Copied unescaped: QuoteWholeCharacter compares such results byte for byte.
  words += quoted;
  words += '"';
  words += after;
  return words;
}

}  // namespace carter::detail
