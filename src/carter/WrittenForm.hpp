// The two forms of Carter text that carter writes for footages of four digits, normal
// "2427FNL0967FWL22 M54" and expanded "2427 FNL x 0967 FWL 22- M-54", with the places of their
// pieces, where the parser's shortcut reads them.
#pragma once

#include <cstddef>
#include <string_view>

namespace carter::detail {

// In a pattern '9' is a digit, 'N' the line letter N or S, 'E' the line letter E or W, 'A' a row
// letter (the first of the two is a space in front of a single letter); every other character
// stands for itself.
struct WrittenForm {
  std::string_view pattern;
  // Where each piece starts; the first footage starts at 0.
  std::size_t nsLine, ewFootage, ewLine, section, letters, number;
};
inline constexpr WrittenForm NormalForm = {"9999FNL9999FEL99AA99", 5, 7, 12, 14, 16, 18};
inline constexpr WrittenForm ExpandedForm = {"9999 FNL x 9999 FEL 99-AA-99", 6, 11, 17, 20, 23, 26};

constexpr bool HoldsItsPieces(const WrittenForm& form) {
  const std::string_view p = form.pattern;
  return p.substr(0, 4) == "9999" && p[form.nsLine] == 'N' &&
         p.substr(form.ewFootage, 4) == "9999" && p[form.ewLine] == 'E' &&
         p.substr(form.section, 2) == "99" && p.substr(form.letters, 2) == "AA" &&
         p.substr(form.number) == "99";
}
static_assert(HoldsItsPieces(NormalForm) && HoldsItsPieces(ExpandedForm));

}  // namespace carter::detail
