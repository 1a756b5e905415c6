// Readable names for the cases of parameterised tests, so that ctest lists them by what they
// hold rather than by number: every run of characters other than letters and digits becomes
// one "_", also at either end ("1200FNL 300FEL 10-C-23" -> "1200FNL_300FEL_10_C_23",
// "  west of the state" -> "_west_of_the_state"); an empty label is "empty". A name longer than
// MaxCaseNameLength is cut after a whole word and gets the case's place in its table in front,
// since two long labels may begin alike; so ctest's lines fit a terminal.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace carter::test {

inline constexpr std::size_t MaxCaseNameLength = 40;

inline std::string CaseName(std::string_view label) {
  if (label.empty()) return "empty";
  std::string name;
  for (const char c : label) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (kept) {
      name += c;
    } else if (name.empty() || name.back() != '_') {
      name += '_';
    }
  }
  return name;
}

// A name of at most MaxCaseNameLength characters: `name` cut after its last whole word that fits.
inline std::string CutCaseName(std::string name) {
  if (name.size() <= MaxCaseNameLength) return name;
  const std::size_t gap = name.rfind('_', MaxCaseNameLength);
  name.resize(gap != std::string::npos && gap > 0 ? gap : MaxCaseNameLength);
  return name;
}

// The name of the case at `index` of its table with the given label: CaseName of the label, or,
// where that is too long, the index and that name, cut.
inline std::string CaseName(std::string_view label, std::size_t index) {
  std::string name = CaseName(label);
  if (name.size() <= MaxCaseNameLength) return name;
  return CutCaseName(std::to_string(index) + (name.front() == '_' ? "" : "_") + name);
}

// The name generator of INSTANTIATE_TEST_SUITE_P for cases that carry a `name`.
struct NamedCase {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.name, info.index);
  }
};

// The same for cases named by their `text`, after their index: texts that differ only in their
// separators would get the same name.
struct CaseByText {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    const std::string name = CaseName(info.param.text);
    return CutCaseName(std::to_string(info.index) + (name.front() == '_' ? "" : "_") + name);
  }
};

// The same for cases named by another field, given as a pointer to member.
template <auto Field>
struct CaseByField {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.*Field, info.index);
  }
};

}  // namespace carter::test
