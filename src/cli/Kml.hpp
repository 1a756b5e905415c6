// KML for Google Earth: a Document with a Folder "Converted", one Placemark a converted record,
// named by its identifier (--id) or its Carter text, every input column as ExtendedData; and a
// Folder "Not converted" after it, the records that failed as Placemarks without a point, each
// with its message. Coordinates are WGS84, as KML requires: the run gives them so.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cli/Writers.hpp"

namespace carter::cli {

std::unique_ptr<ResultWriter> MakeKmlWriter(const WriterSettings& settings, OutputText& out);

// Text as XML character data: the five special characters escaped, always valid UTF-8 (a byte
// that is no part of a valid sequence, and a control code XML 1.0 forbids, become U+FFFD).
// Text: std::string or OutputText.
template <typename Text>
void AppendXmlText(Text& out, std::string_view text);

}  // namespace carter::cli
