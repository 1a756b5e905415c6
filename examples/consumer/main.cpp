// Converts one Carter coordinate to latitude and longitude and one point back to Carter text
// through the carter engine, and exits non-zero when a result is not the expected one.
#include <carter/carter.hpp>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// The engine's message lines go to standard error.
class ErrorStreamSink final : public carter::MessageSink {
 public:
  void Line(std::string_view text) override { std::cerr << text << '\n'; }
};

bool Expect(std::string_view what, const std::string& actual, std::string_view expected) {
  if (actual == expected) return true;
  std::cerr << what << ": expected \"" << expected << "\", got \"" << actual << "\"\n";
  return false;
}

}  // namespace

int main() {
  ErrorStreamSink messages;
  bool isAsExpected = true;

  // One layout for the run: the first Carter text read decides feet first or section first.
  carter::CarterTextLayout layout;
  carter::ResetCarterFormat(layout);
  const std::string_view carterText = "1200FNL 300FEL 10-C-23";
  double latitude = 0.0;
  double longitude = 0.0;
  if (!carter::CarterToLatLong(layout, messages, "1", carterText, latitude, longitude)) {
    std::cerr << "\"" << carterText << "\" did not convert\n";
    isAsExpected = false;
  }
  const std::string latLong = carter::RealText(latitude) + " " + carter::RealText(longitude);
  std::cout << carterText << " -> " << latLong << '\n';
  isAsExpected = Expect("latitude and longitude", latLong, " 36.730037 -87.584357") && isAsExpected;

  std::string normal;
  std::string expanded;
  if (!carter::LatLongToCarter(messages, "2", 37.51, -85.03, false, normal) ||
      !carter::LatLongToCarter(messages, "2", 37.51, -85.03, true, expanded)) {
    std::cerr << "37.51, -85.03 did not convert\n";
    isAsExpected = false;
  }
  std::cout << "37.51, -85.03 -> " << normal << " (expanded: " << expanded << ")\n";
  isAsExpected = Expect("normal Carter text", normal, "2427FNL0967FWL22 M54") && isAsExpected;
  isAsExpected =
      Expect("expanded Carter text", expanded, "2427 FNL x 0967 FWL 22- M-54") && isAsExpected;

  return isAsExpected ? 0 : 1;
}
