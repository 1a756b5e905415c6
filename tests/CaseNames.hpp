// Readable names for the cases of parameterised tests, so that ctest lists them by what they
// hold rather than by number: every run of characters other than letters and digits becomes
// one "_", also at either end ("1200FNL 300FEL 10-C-23" -> "1200FNL_300FEL_10_C_23",
// "  west of the state" -> "_west_of_the_state"); an empty label is "empty".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace carter::test {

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

// The name generator of INSTANTIATE_TEST_SUITE_P for cases that carry a `name`.
struct NamedCase {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.name);
  }
};

// The same for cases named by their `text`, after their index: texts that differ only in their
// separators would get the same name.
struct CaseByText {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    const std::string name = CaseName(info.param.text);
    return std::to_string(info.index) + (name.front() == '_' ? "" : "_") + name;
  }
};

// The same for cases named by another field, given as a pointer to member.
template <auto Field>
struct CaseByField {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.*Field);
  }
};

}  // namespace carter::test
