// carter_gridmap: draws the state's 5-minute Carter grid as an SVG picture, the sections in the
// state filled, rows A..GG from south (bottom) to north (top) and numbers 0..91 from west (left)
// to east (right). Usage: carter_gridmap OUTPUT.svg
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>
#include <string_view>

#include "carter/Grid.hpp"

namespace {

// Size of one 5-minute section in pixels. Across Kentucky 5 minutes of longitude measure about
// 0.8 of 5 minutes of latitude on the ground, so the cells are 12 wide and 15 high.
constexpr int CellWidth = 12;
constexpr int CellHeight = 15;
// Margins around the grid in pixels: room for the title, the labels and the degree captions.
constexpr int LeftMargin = 60;
constexpr int RightMargin = 60;
constexpr int TopMargin = 80;
constexpr int BottomMargin = 70;
// Rows and numbers of the grid.
constexpr int RowCount = carter::LastLetterIndex + 1;
constexpr int NumberCount = carter::LastNumber + 1;
constexpr int GridWidth = NumberCount * CellWidth;
constexpr int GridHeight = RowCount * CellHeight;
constexpr int PictureWidth = LeftMargin + GridWidth + RightMargin;
constexpr int PictureHeight = TopMargin + GridHeight + BottomMargin;
// Every LabelStep-th row and number is labelled and drawn with a darker line.
constexpr int LabelStep = 5;
// Grid lines in whole minutes of arc: the north line of row GG (39 degrees 15 minutes north) and
// the west line of number 0 (89 degrees 35 minutes west).
constexpr int GridNorthLine = carter::RowASouthLine + 5 * RowCount;
constexpr int GridWestLine = carter::NumberZeroEastLine + 5;
// The section marked as an example on the map: C-23.
constexpr int ExampleLetterIndex = 2;
constexpr int ExampleNumber = 23;

std::string Text(int value) {
  return std::to_string(value);
}

// Left edge of number n and top edge of row L, in pixels.
int ColumnX(int number) {
  return LeftMargin + number * CellWidth;
}
int RowY(int letterIndex) {
  return TopMargin + (RowCount - 1 - letterIndex) * CellHeight;
}

// Pixel position of a line of latitude or longitude given in whole minutes north or west.
int LatitudeY(int minutesNorth) {
  return TopMargin + (GridNorthLine - minutesNorth) * CellHeight / 5;
}
int LongitudeX(int minutesWest) {
  return LeftMargin + (GridWestLine - minutesWest) * CellWidth / 5;
}

void AppendLabel(std::string& svg, int x, int y, std::string_view anchor, std::string_view text) {
  svg += "<text x=\"" + Text(x) + "\" y=\"" + Text(y) + "\" text-anchor=\"";
  svg += anchor;
  svg += "\">";
  svg += text;
  svg += "</text>\n";
}

// One rectangle for each run of neighbouring sections of a row that lie in the state.
int AppendSections(std::string& svg) {
  int sectionCount = 0;
  svg += "<g fill=\"#8fb8de\">\n";
  for (int row = 0; row < RowCount; ++row) {
    int number = 0;
    while (number < NumberCount) {
      if (!carter::detail::IsSectionInState(row, number)) {
        ++number;
        continue;
      }
      const int first = number;
      while (number < NumberCount && carter::detail::IsSectionInState(row, number)) ++number;
      sectionCount += number - first;
      svg += "<rect x=\"" + Text(ColumnX(first)) + "\" y=\"" + Text(RowY(row)) + "\" width=\"" +
             Text((number - first) * CellWidth) + "\" height=\"" + Text(CellHeight) + "\"/>\n";
    }
  }
  svg += "</g>\n";
  return sectionCount;
}

// Appends the pieces to text, one after another.
void Append(std::string& text, std::initializer_list<std::string_view> pieces) {
  for (const std::string_view piece : pieces) text += piece;
}

// Thin lines around every section; darker lines at every labelled row and number.
void AppendGridLines(std::string& svg) {
  std::string thin;
  std::string dark;
  for (int number = 0; number <= NumberCount; ++number) {
    std::string& path = number % LabelStep == 0 ? dark : thin;
    Append(path, {"M", Text(ColumnX(number)), " ", Text(TopMargin), "v", Text(GridHeight)});
  }
  for (int row = 0; row <= RowCount; ++row) {
    std::string& path = row % LabelStep == 0 ? dark : thin;
    // Row L's south line is the bottom edge of its cells.
    Append(path, {"M", Text(LeftMargin), " ", Text(RowY(row) + CellHeight), "h", Text(GridWidth)});
  }
  svg += "<path fill=\"none\" stroke=\"#b8c4d0\" stroke-width=\"0.5\" d=\"" + thin + "\"/>\n";
  svg += "<path fill=\"none\" stroke=\"#4a5866\" stroke-width=\"1\" d=\"" + dark + "\"/>\n";
}

// Row letters left and right of the grid, numbers below and above it.
void AppendRowAndNumberLabels(std::string& svg) {
  svg += "<g font-size=\"11\" fill=\"#1a2633\">\n";
  for (int row = 0; row < RowCount; row += LabelStep) {
    const std::string_view letter = carter::SectionLetters[static_cast<std::size_t>(row)];
    const int y = RowY(row) + CellHeight - 3;
    AppendLabel(svg, LeftMargin - 6, y, "end", letter);
    AppendLabel(svg, LeftMargin + GridWidth + 6, y, "start", letter);
  }
  for (int number = 0; number < NumberCount; number += LabelStep) {
    const int x = ColumnX(number) + CellWidth / 2;
    AppendLabel(svg, x, TopMargin + GridHeight + 14, "middle", Text(number));
    AppendLabel(svg, x, TopMargin - 6, "middle", Text(number));
  }
  svg += "</g>\n";
}

// Whole degrees of latitude and longitude as dashed lines, captioned outside the labels.
void AppendDegreeLines(std::string& svg) {
  std::string path;
  svg += "<g font-size=\"10\" fill=\"#8a3b12\">\n";
  for (int degrees = 37; degrees <= 39; ++degrees) {
    const int y = LatitudeY(degrees * 60);
    Append(path, {"M", Text(LeftMargin), " ", Text(y), "h", Text(GridWidth)});
    AppendLabel(svg, LeftMargin + GridWidth + 28, y + 4, "start", Text(degrees) + "\u00b0N");
  }
  for (int degrees = 89; degrees >= 82; --degrees) {
    const int x = LongitudeX(degrees * 60);
    Append(path, {"M", Text(x), " ", Text(TopMargin), "v", Text(GridHeight)});
    AppendLabel(svg, x, TopMargin + GridHeight + 30, "middle", Text(degrees) + "\u00b0W");
  }
  svg += "</g>\n";
  svg +=
      "<path fill=\"none\" stroke=\"#8a3b12\" stroke-width=\"0.8\" stroke-dasharray=\"4 3\" d=\"" +
      path + "\"/>\n";
}

// The example section C-23, outlined and named.
void AppendExample(std::string& svg) {
  const int x = ColumnX(ExampleNumber);
  const int y = RowY(ExampleLetterIndex);
  std::string name(carter::SectionLetters[ExampleLetterIndex]);
  name += "-" + Text(ExampleNumber);
  svg += "<rect x=\"" + Text(x) + "\" y=\"" + Text(y) + "\" width=\"" + Text(CellWidth) +
         "\" height=\"" + Text(CellHeight) +
         "\" fill=\"#d9482b\" stroke=\"#1a2633\" stroke-width=\"1\"/>\n";
  svg += "<g font-size=\"11\" font-weight=\"bold\" fill=\"#1a2633\">\n";
  AppendLabel(svg, x + CellWidth / 2, y - 2 * CellHeight + 4, "middle", name);
  svg += "</g>\n";
}

std::string GridMap() {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Text(PictureWidth) +
         "\" height=\"" + Text(PictureHeight) + "\" viewBox=\"0 0 " + Text(PictureWidth) + " " +
         Text(PictureHeight) + "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
  svg += "<title>Carter grid of Kentucky: the 5-minute sections in the state</title>\n";
  svg += "<rect width=\"" + Text(PictureWidth) + "\" height=\"" + Text(PictureHeight) +
         "\" fill=\"#ffffff\"/>\n";
  std::string sections;
  const int sectionCount = AppendSections(sections);
  svg += sections;
  AppendGridLines(svg);
  AppendDegreeLines(svg);
  AppendRowAndNumberLabels(svg);
  AppendExample(svg);
  svg += "<g fill=\"#1a2633\">\n";
  svg += "<text x=\"" + Text(PictureWidth / 2) +
         "\" y=\"28\" text-anchor=\"middle\" font-size=\"18\" font-weight=\"bold\">"
         "Carter grid of Kentucky: 5-minute sections in the state</text>\n";
  svg += "<text x=\"" + Text(PictureWidth / 2) +
         "\" y=\"50\" text-anchor=\"middle\" font-size=\"12\">" + Text(sectionCount) +
         " sections filled. Rows A to GG from south to north, numbers 0 to 91 from west to east;"
         " each section is 5 minutes of latitude by 5 minutes of longitude.</text>\n";
  svg += "<text x=\"" + Text(PictureWidth / 2) + "\" y=\"" + Text(PictureHeight - 14) +
         "\" text-anchor=\"middle\" font-size=\"12\">Dashed lines: whole degrees of latitude north "
         "and longitude west. Marked: section C-23.</text>\n";
  svg += "</g>\n";
  svg += "</svg>\n";
  return svg;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: carter_gridmap OUTPUT.svg\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << GridMap();
  out.close();
  if (!out) {
    std::cerr << "carter_gridmap: cannot write " << argv[1] << "\n";
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
