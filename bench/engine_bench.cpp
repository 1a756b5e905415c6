// Engine benchmarks: time per operation of the conversions and the number texts. Each case
// cycles through a fixed set of inputs, so that one value's branches are not all it measures.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "RandomPoints.hpp"
#include "carter/CarterText.hpp"
#include "carter/NumberText.hpp"
#include "carter/Parser.hpp"
#include "carter/carter.hpp"

namespace {

using carter::bench::NullSink;

constexpr std::size_t InputCount = 1024;
constexpr std::uint64_t Seed = 20261222;

struct Inputs {
  std::vector<double> latitudes;
  std::vector<double> longitudes;  // west negative
  std::vector<std::string> normalTexts;
  std::vector<std::string> expandedTexts;
};

const Inputs& MakeInputs() {
  static const Inputs inputs = [] {
    Inputs made;
    carter::bench::SplitMix64 random(Seed);
    for (std::size_t i = 0; i < InputCount; ++i) {
      const auto point = carter::bench::NextPointInState(random);
      const double latitude = static_cast<double>(point.latitude) / 1e6;
      const double longitude = -static_cast<double>(point.longitude) / 1e6;
      made.latitudes.push_back(latitude);
      made.longitudes.push_back(longitude);
      made.normalTexts.push_back(carter::ToCarter({latitude, longitude}).value());
      made.expandedTexts.push_back(
          carter::ToCarter({latitude, longitude}, carter::TextForm::Expanded).value());
    }
    return made;
  }();
  return inputs;
}

void RunCarterToLatLong(benchmark::State& state, const std::vector<std::string>& texts) {
  NullSink sink;
  carter::CarterTextLayout layout;
  double latitude = 0;
  double longitude = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    const bool ok = carter::CarterToLatLong(layout, sink, "1", texts[i], latitude, longitude);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(latitude);
    benchmark::DoNotOptimize(longitude);
    i = (i + 1) % texts.size();
  }
}

void BM_CarterToLatLongNormal(benchmark::State& state) {
  RunCarterToLatLong(state, MakeInputs().normalTexts);
}
BENCHMARK(BM_CarterToLatLongNormal);

void BM_CarterToLatLongExpanded(benchmark::State& state) {
  RunCarterToLatLong(state, MakeInputs().expandedTexts);
}
BENCHMARK(BM_CarterToLatLongExpanded);

// Free-form feet-first texts: lower case, commas, tabs, long direction words, no separators.
void BM_CarterToLatLongFreeForm(benchmark::State& state) {
  const std::vector<std::string> texts = {"1200fnl300FEL10c23",
                                          " 1200 FNL, 300 FEL 10-C-23",
                                          "1200 NORTH x 300 EAST 10 c 23",
                                          "\t2427 fsl 967 fwl 22-m-54",
                                          "4500FNWL 12FSL 3-AA-40 trailing words",
                                          "660 N 1980 W 7 Q 61"};
  RunCarterToLatLong(state, texts);
}
BENCHMARK(BM_CarterToLatLongFreeForm);

void BM_CarterToLatLongSectionFirst(benchmark::State& state) {
  const std::vector<std::string> texts = {"10-C-23 1200FNL 300FEL", "22 M 54 2427 FNL x 967 FWL",
                                          "7-q-61 660fnl1980fwl"};
  RunCarterToLatLong(state, texts);
}
BENCHMARK(BM_CarterToLatLongSectionFirst);

// The dialogue's conversion: the text written at a pointer, as into its result line.
void RunLatLongToCarter(benchmark::State& state, carter::TextForm form) {
  const Inputs& inputs = MakeInputs();
  NullSink sink;
  char text[carter::MaxCarterTextLength];
  std::size_t i = 0;
  for (auto _ : state) {
    const char* end =
        carter::LatLongToCarter(sink, "1", inputs.latitudes[i], inputs.longitudes[i], form, text);
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
    i = (i + 1) % inputs.latitudes.size();
  }
}

void BM_LatLongToCarterNormal(benchmark::State& state) {
  RunLatLongToCarter(state, carter::TextForm::Normal);
}
BENCHMARK(BM_LatLongToCarterNormal);

void BM_LatLongToCarterExpanded(benchmark::State& state) {
  RunLatLongToCarter(state, carter::TextForm::Expanded);
}
BENCHMARK(BM_LatLongToCarterExpanded);

// The public calls a program makes: a Carter text to latitude/longitude, and back into a text,
// as a string of its own or written into the caller's buffer.
void RunPublicToLatLong(benchmark::State& state, const std::vector<std::string>& texts) {
  std::size_t i = 0;
  for (auto _ : state) {
    const carter::Result<carter::LatLong> point = carter::ToLatLong(texts[i]);
    benchmark::DoNotOptimize(point.ok());
    benchmark::DoNotOptimize(&point);
    i = (i + 1) % texts.size();
  }
}

void BM_PublicToLatLongNormal(benchmark::State& state) {
  RunPublicToLatLong(state, MakeInputs().normalTexts);
}
BENCHMARK(BM_PublicToLatLongNormal);

void BM_PublicToLatLongExpanded(benchmark::State& state) {
  RunPublicToLatLong(state, MakeInputs().expandedTexts);
}
BENCHMARK(BM_PublicToLatLongExpanded);

void BM_PublicToCarter(benchmark::State& state) {
  const Inputs& inputs = MakeInputs();
  std::size_t i = 0;
  for (auto _ : state) {
    const carter::Result<std::string> text =
        carter::ToCarter({inputs.latitudes[i], inputs.longitudes[i]});
    benchmark::DoNotOptimize(text.ok());
    benchmark::DoNotOptimize(&text);
    i = (i + 1) % inputs.latitudes.size();
  }
}
BENCHMARK(BM_PublicToCarter);

void BM_PublicToCarterLocationAndWriteCarter(benchmark::State& state) {
  const Inputs& inputs = MakeInputs();
  char text[carter::MaxCarterTextLength];
  std::size_t i = 0;
  for (auto _ : state) {
    const carter::Result<carter::CarterLocation> location =
        carter::ToCarterLocation({inputs.latitudes[i], inputs.longitudes[i]});
    if (location.ok()) benchmark::DoNotOptimize(carter::WriteCarter(text, location.value()));
    benchmark::DoNotOptimize(text);
    i = (i + 1) % inputs.latitudes.size();
  }
}
BENCHMARK(BM_PublicToCarterLocationAndWriteCarter);

// A real in width 10 with 6 decimals, appended to a line that is reused (as the main loop does).
void BM_AppendRealText(benchmark::State& state) {
  const Inputs& inputs = MakeInputs();
  std::string line;
  std::size_t i = 0;
  for (auto _ : state) {
    line.clear();
    carter::AppendRealText(line, inputs.longitudes[i]);
    benchmark::DoNotOptimize(line.data());
    i = (i + 1) % inputs.longitudes.size();
  }
}
BENCHMARK(BM_AppendRealText);

// The same through RealText, which returns a string of its own.
void BM_RealText(benchmark::State& state) {
  const Inputs& inputs = MakeInputs();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string text = carter::RealText(inputs.latitudes[i]);
    benchmark::DoNotOptimize(text.data());
    i = (i + 1) % inputs.latitudes.size();
  }
}
BENCHMARK(BM_RealText);

// A latitude and a longitude with 6 decimals without padding, one line's numbers as the command
// line writes them, into a buffer. The index wraps without a division, which would take about as
// long as the writing.
void BM_WriteDegreesPair(benchmark::State& state) {
  const Inputs& inputs = MakeInputs();
  char line[2 * carter::MaxDegreesTextLength + 1];
  std::size_t i = 0;
  for (auto _ : state) {
    char* at = carter::WriteDegrees(line, inputs.latitudes[i]);
    *at++ = ' ';
    at = carter::WriteDegrees(at, inputs.longitudes[i]);
    benchmark::DoNotOptimize(at);
    benchmark::ClobberMemory();
    i = i + 1 == InputCount ? 0 : i + 1;
  }
}
BENCHMARK(BM_WriteDegreesPair);

void BM_ParseAngle(benchmark::State& state) {
  const std::array<std::string_view, 4> texts = {"37 30 15.5", "-85d30m15s", "37,5", "36 45"};
  std::size_t i = 0;
  for (auto _ : state) {
    const carter::Result<double> angle = carter::ParseAngle(texts[i]);
    benchmark::DoNotOptimize(angle.ok());
    i = (i + 1) % texts.size();
  }
}
BENCHMARK(BM_ParseAngle);

void BM_ParseIntegerText(benchmark::State& state) {
  const std::array<std::string_view, 4> texts = {" 42", "-0012", "$1F", "2427"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(carter::ParseIntegerText(texts[i]));
    i = (i + 1) % texts.size();
  }
}
BENCHMARK(BM_ParseIntegerText);

void BM_ParseRealText(benchmark::State& state) {
  const std::array<std::string_view, 4> texts = {" 37.123456", "-85.654321", " 2e-3", "+.5"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(carter::ParseRealText(texts[i]));
    i = (i + 1) % texts.size();
  }
}
BENCHMARK(BM_ParseRealText);

// The texts of a latitude/longitude file: 2 whole digits, 6 decimals, with and without a sign
// and the spaces of a fixed-width field.
void BM_ReadLatLongRealText(benchmark::State& state) {
  const std::array<std::string_view, 4> texts = {"38.231073", "-86.415796", "  37.736998",
                                                 " -85.279740"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(carter::ParseReal(texts[i]));
    i = (i + 1) % texts.size();
  }
}
BENCHMARK(BM_ReadLatLongRealText);

}  // namespace

BENCHMARK_MAIN();
