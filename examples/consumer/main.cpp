// Converts one Carter coordinate to latitude and longitude and one point back to Carter text
// through the carter engine, shows a refused text with its error code, and exits non-zero when
// a result is not the expected one.
#include <carter/carter.hpp>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// A number with 6 decimals in 10 columns, as the carter program writes it.
std::string Fixed(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%10.6f", value);
  return text;
}

bool Expect(std::string_view what, const std::string& actual, std::string_view expected) {
  if (actual == expected) return true;
  std::cerr << what << ": expected \"" << expected << "\", got \"" << actual << "\"\n";
  return false;
}

}  // namespace

int main() {
  bool isAsExpected = true;

  const std::string_view carterText = "1200FNL 300FEL 10-C-23";
  const carter::Result<carter::LatLong> point = carter::ToLatLong(carterText);
  if (!point) {
    std::cerr << carterText << ": " << point.error().message << '\n';
    return 1;
  }
  const std::string latLong = Fixed(point.value().latitude) + " " + Fixed(point.value().longitude);
  std::cout << carterText << " -> " << latLong << '\n';
  isAsExpected = Expect("latitude and longitude", latLong, " 36.730037 -87.584357") && isAsExpected;

  const carter::Result<std::string> normal = carter::ToCarter({37.51, -85.03});
  const carter::Result<std::string> expanded =
      carter::ToCarter({37.51, -85.03}, carter::TextForm::Expanded);
  if (!normal || !expanded) {
    std::cerr << "37.51, -85.03: " << (normal ? expanded : normal).error().message << '\n';
    return 1;
  }
  std::cout << "37.51, -85.03 -> " << normal.value() << " (expanded: " << expanded.value() << ")\n";
  isAsExpected =
      Expect("normal Carter text", normal.value(), "2427FNL0967FWL22 M54") && isAsExpected;
  isAsExpected = Expect("expanded Carter text", expanded.value(), "2427 FNL x 0967 FWL 22- M-54") &&
                 isAsExpected;

  // A failure comes back as a value: a code to branch on and a message to show.
  const carter::Result<carter::LatLong> refused = carter::ToLatLong("1200FNL 300FEL 10-GG-91");
  if (refused) {
    std::cerr << "10-GG-91 converted, but row GG holds no section in Kentucky\n";
    return 1;
  }
  std::cout << carter::ErrorCodeName(refused.error().code) << ": " << refused.error().message
            << '\n';
  isAsExpected = Expect("error code", std::string(carter::ErrorCodeName(refused.error().code)),
                        "NotInState") &&
                 isAsExpected;

  return isAsExpected ? 0 : 1;
}
