// The state's Carter grid as constant tables, the in-state test of a 5-minute section, and the
// conversion of a Carter location into latitude and longitude.
//
// Positions are counted in whole minutes of arc from 0 degrees: minutes of latitude north and
// minutes of longitude west. Row L (0..32) has its south line at 2190 + 5L minutes north; number
// n (0..91) has its east line at 5370 - 5n minutes west. A 1-minute section whose south line lies
// at M minutes north has the size FeetPerMinuteOfLatitude[M - 2160] by
// FeetPerMinuteOfLongitude[M - 2160] feet.
//
// Tables numbered from 1 (the 1-minute section tables and the feet-per-minute tables) carry an
// unused entry 0, so that the index is the number itself.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "carter/Failure.hpp"
#include "carter/MessageSink.hpp"
#include "carter/carter.hpp"

namespace carter {

// South line of row A, in minutes of latitude north (36 degrees 30 minutes).
inline constexpr int RowASouthLine = 2190;
// East line of number 0, in minutes of longitude west (89 degrees 30 minutes).
inline constexpr int NumberZeroEastLine = 5370;
// Latitude in whole minutes north of entry 0 of the feet-per-minute tables (36 degrees).
inline constexpr int FeetTableBase = 2160;
// Highest row index and highest 5-minute section number of the grid.
inline constexpr int LastLetterIndex = 32;
inline constexpr int LastNumber = 91;

// clang-format off

// Row letters of the 5-minute sections, index 0..32: "A".."Z", then "AA".."GG".
inline constexpr std::array<std::string_view, 33> SectionLetters = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "AA", "BB", "CC", "DD", "EE", "FF", "GG"};

// Whole minutes from the 5-minute section's east line to the 1-minute section's east line,
// index = 1-minute section 1..25 (entry 0 unused).
inline constexpr std::array<std::int16_t, 26> OneMinuteColumnOffset = {
    0,              // unused
    0, 1, 2, 3, 4,  // 1..5
    4, 3, 2, 1, 0,  // 6..10
    0, 1, 2, 3, 4,  // 11..15
    4, 3, 2, 1, 0,  // 16..20
    0, 1, 2, 3, 4}; // 21..25

// Whole minutes from the 5-minute section's south line to the 1-minute section's south line,
// index = 1-minute section 1..25 (entry 0 unused).
inline constexpr std::array<std::int16_t, 26> OneMinuteRowOffset = {
    0,              // unused
    4, 4, 4, 4, 4,  // 1..5
    3, 3, 3, 3, 3,  // 6..10
    2, 2, 2, 2, 2,  // 11..15
    1, 1, 1, 1, 1,  // 16..20
    0, 0, 0, 0, 0}; // 21..25

// 1-minute section number, indexed [1-minute row from the south, 0..4][column from the west, 0..4].
inline constexpr std::array<std::array<std::int8_t, 5>, 5> OneMinuteSectionMap = {{
    {25, 24, 23, 22, 21},  // row 0, southern
    {16, 17, 18, 19, 20},  // row 1
    {15, 14, 13, 12, 11},  // row 2
    { 6,  7,  8,  9, 10},  // row 3
    { 5,  4,  3,  2,  1},  // row 4, northern
}};

// North-south size in feet of a 1-minute section whose south line lies at 2160 + k minutes of
// latitude, index k = 1..240 (entry 0 unused); ten entries a line, the first one's k at the end.
inline constexpr std::array<double, 241> FeetPerMinuteOfLatitude = {
    0.0,  // unused
    6067.13, 6067.13, 6067.13, 6067.13, 6067.32, 6067.32, 6067.32, 6067.32, 6067.32, 6067.32,  // 1
    6067.32, 6067.32, 6067.32, 6067.32, 6067.32, 6067.32, 6067.52, 6067.52, 6067.52, 6067.52,  // 11
    6067.52, 6067.52, 6067.52, 6067.52, 6067.52, 6067.52, 6067.52, 6067.72, 6067.72, 6067.72,  // 21
    6067.72, 6067.72, 6067.72, 6067.72, 6067.72, 6067.72, 6067.72, 6067.72, 6067.72, 6067.91,  // 31
    6067.91, 6067.91, 6067.91, 6067.91, 6067.91, 6067.91, 6067.91, 6067.91, 6067.91, 6067.91,  // 41
    6068.11, 6068.11, 6068.11, 6068.11, 6068.11, 6068.11, 6068.11, 6068.11, 6068.11, 6068.11,  // 51
    6068.11, 6068.11, 6068.31, 6068.31, 6068.31, 6068.31, 6068.31, 6068.31, 6068.31, 6068.31,  // 61
    6068.31, 6068.31, 6068.31, 6068.50, 6068.50, 6068.50, 6068.50, 6068.50, 6068.50, 6068.50,  // 71
    6068.50, 6068.50, 6068.50, 6068.50, 6068.70, 6068.70, 6068.70, 6068.70, 6068.70, 6068.70,  // 81
    6068.70, 6068.70, 6068.70, 6068.70, 6068.70, 6068.70, 6068.90, 6068.90, 6068.90, 6068.90,  // 91
    6068.90, 6068.90, 6068.90, 6068.90, 6068.90, 6068.90, 6068.90, 6069.09, 6069.09, 6069.09,  // 101
    6069.09, 6069.09, 6069.09, 6069.09, 6069.09, 6069.09, 6069.09, 6069.09, 6069.29, 6069.29,  // 111
    6069.29, 6069.29, 6069.29, 6069.29, 6069.29, 6069.29, 6069.29, 6069.29, 6069.29, 6069.29,  // 121
    6069.49, 6069.49, 6069.49, 6069.49, 6069.49, 6069.49, 6069.49, 6069.49, 6069.49, 6069.49,  // 131
    6069.49, 6069.69, 6069.69, 6069.69, 6069.69, 6069.69, 6069.69, 6069.69, 6069.69, 6069.69,  // 141
    6069.69, 6069.69, 6069.88, 6069.88, 6069.88, 6069.88, 6069.88, 6069.88, 6069.88, 6069.88,  // 151
    6069.88, 6069.88, 6069.88, 6070.08, 6070.08, 6070.08, 6070.08, 6070.08, 6070.08, 6070.08,  // 161
    6070.08, 6070.08, 6070.08, 6070.08, 6070.08, 6070.28, 6070.28, 6070.28, 6070.28, 6070.28,  // 171
    6070.28, 6070.28, 6070.28, 6070.28, 6070.28, 6070.28, 6070.47, 6070.47, 6070.47, 6070.47,  // 181
    6070.47, 6070.47, 6070.47, 6070.47, 6070.47, 6070.47, 6070.47, 6070.67, 6070.67, 6070.67,  // 191
    6070.67, 6070.67, 6070.67, 6070.67, 6070.67, 6070.67, 6070.67, 6070.67, 6070.87, 6070.87,  // 201
    6070.87, 6070.87, 6070.87, 6070.87, 6070.87, 6070.87, 6070.87, 6070.87, 6070.87, 6071.06,  // 211
    6071.06, 6071.06, 6071.06, 6071.06, 6071.06, 6071.06, 6071.06, 6071.06, 6071.06, 6071.06,  // 221
    6071.26, 6071.26, 6071.26, 6071.26, 6071.26, 6071.26, 6071.26, 6071.26, 6071.26, 6071.26,  // 231
};

// East-west size in feet of a 1-minute section whose south line lies at 2160 + k minutes of
// latitude, index k = 1..240 (entry 0 unused); ten entries a line, the first one's k at the end.
inline constexpr std::array<double, 241> FeetPerMinuteOfLongitude = {
    0.0,  // unused
    4930.31, 4929.27, 4928.22, 4927.23, 4926.18, 4925.13, 4924.08, 4923.03, 4921.98, 4921.00,  // 1
    4919.95, 4918.90, 4917.85, 4916.80, 4915.75, 4914.70, 4913.65, 4912.60, 4911.55, 4910.56,  // 11
    4909.51, 4908.46, 4907.41, 4906.36, 4905.31, 4904.27, 4903.22, 4902.17, 4901.12, 4900.07,  // 21
    4899.02, 4897.97, 4896.92, 4895.87, 4894.82, 4893.77, 4892.72, 4891.67, 4890.62, 4889.57,  // 31
    4888.52, 4887.47, 4886.35, 4885.30, 4884.25, 4883.20, 4882.15, 4881.10, 4880.05, 4879.00,  // 41
    4877.95, 4876.90, 4875.79, 4874.74, 4873.69, 4872.64, 4871.59, 4870.54, 4869.42, 4868.37,  // 51
    4867.32, 4866.34, 4865.22, 4864.11, 4863.06, 4862.01, 4860.96, 4859.91, 4858.79, 4857.74,  // 61
    4856.69, 4855.64, 4854.53, 4853.48, 4852.43, 4851.31, 4850.26, 4849.21, 4848.16, 4847.05,  // 71
    4846.00, 4844.95, 4843.83, 4842.78, 4841.73, 4840.62, 4839.57, 4838.52, 4837.40, 4836.35,  // 81
    4835.30, 4834.19, 4833.14, 4832.02, 4830.97, 4829.92, 4828.81, 4827.76, 4826.64, 4825.59,  // 91
    4824.54, 4823.43, 4822.38, 4821.26, 4820.21, 4819.09, 4818.04, 4816.93, 4815.88, 4814.76,  // 101
    4813.71, 4812.60, 4811.55, 4810.43, 4809.38, 4808.27, 4807.22, 4806.10, 4805.05, 4803.94,  // 111
    4802.89, 4801.77, 4800.66, 4799.61, 4798.49, 4797.44, 4796.33, 4795.21, 4794.16, 4793.04,  // 121
    4791.99, 4790.88, 4789.76, 4788.71, 4787.60, 4786.48, 4785.43, 4784.32, 4783.20, 4782.15,  // 131
    4781.04, 4779.92, 4778.81, 4777.76, 4776.64, 4775.52, 4774.48, 4773.36, 4772.24, 4771.13,  // 141
    4770.08, 4768.96, 4767.85, 4766.73, 4765.68, 4764.57, 4763.45, 4762.34, 4761.22, 4760.17,  // 151
    4759.06, 4757.94, 4756.82, 4755.71, 4754.66, 4753.54, 4752.43, 4751.31, 4750.20, 4749.08,  // 161
    4748.03, 4746.92, 4745.80, 4744.69, 4743.57, 4742.45, 4741.34, 4740.22, 4739.11, 4737.99,  // 171
    4736.88, 4735.83, 4734.71, 4733.60, 4732.48, 4731.36, 4730.25, 4729.13, 4728.02, 4726.90,  // 181
    4725.79, 4724.67, 4723.56, 4722.44, 4721.33, 4720.21, 4719.09, 4717.98, 4716.86, 4715.75,  // 191
    4714.63, 4713.45, 4712.34, 4711.22, 4710.10, 4708.99, 4707.87, 4706.76, 4705.64, 4704.53,  // 201
    4703.41, 4702.30, 4701.12, 4700.00, 4698.88, 4697.77, 4696.65, 4695.54, 4694.36, 4693.24,  // 211
    4692.13, 4691.01, 4689.90, 4688.71, 4687.60, 4686.48, 4685.37, 4684.25, 4683.07, 4681.96,  // 221
    4680.84, 4679.72, 4678.54, 4677.43, 4676.31, 4675.20, 4674.02, 4672.90, 4671.78, 4670.67,  // 231
};

// An inclusive range of 5-minute section numbers; first > last holds no number.
struct NumberRange {
  std::int8_t first;
  std::int8_t last;
};

inline constexpr NumberRange NoNumbers = {1, 0};

// 5-minute section numbers in the state, index = row 0..32: up to two ranges per row.
inline constexpr std::array<std::array<NumberRange, 2>, 33> NumbersInState = {{
    {{{ 0, 18}, {69, 70}}},     // A
    {{{ 0, 75}, NoNumbers}},    // B
    {{{ 4, 77}, NoNumbers}},    // C
    {{{ 4, 80}, NoNumbers}},    // D
    {{{ 4, 80}, NoNumbers}},    // E
    {{{ 4, 81}, NoNumbers}},    // F
    {{{ 4, 82}, NoNumbers}},    // G
    {{{ 4, 84}, NoNumbers}},    // H
    {{{ 5, 86}, NoNumbers}},    // I
    {{{12, 88}, NoNumbers}},    // J
    {{{12, 89}, NoNumbers}},    // K
    {{{13, 90}, NoNumbers}},    // L
    {{{17, 91}, NoNumbers}},    // M
    {{{17, 89}, NoNumbers}},    // N
    {{{17, 87}, NoNumbers}},    // O
    {{{17, 87}, NoNumbers}},    // P
    {{{17, 86}, NoNumbers}},    // Q
    {{{19, 26}, {30, 85}}},     // R
    {{{36, 84}, NoNumbers}},    // S
    {{{37, 39}, {44, 84}}},     // T
    {{{38, 39}, {44, 84}}},     // U
    {{{44, 84}, NoNumbers}},    // V
    {{{47, 84}, NoNumbers}},    // W
    {{{47, 84}, NoNumbers}},    // X
    {{{49, 83}, NoNumbers}},    // Y
    {{{49, 81}, NoNumbers}},    // Z
    {{{49, 80}, NoNumbers}},    // AA
    {{{54, 68}, {79, 80}}},     // BB
    {{{56, 64}, NoNumbers}},    // CC
    {{{56, 64}, NoNumbers}},    // DD
    {{{56, 63}, NoNumbers}},    // EE
    {{{56, 61}, NoNumbers}},    // FF
    {{NoNumbers, NoNumbers}},   // GG
}};

// clang-format on

// Latitude (north positive) and longitude (west negative) of a Carter location, for the dialogue.
// On failure writes one line and returns false; latitude and longitude are then 0, except after
// an east/west footage failure, which leaves the computed latitude. A 1-minute section outside
// 1..25 is refused with "Error: 1-minute section number out of range at id " + identifier.
bool CarterLocationToLatLong(MessageSink& messages, std::string_view identifier,
                             const CarterLocation& location, double& latitude, double& longitude);

namespace detail {

// Whether the 5-minute section (row letterIndex, any int; number) lies in the state.
bool IsSectionInState(int letterIndex, int number);

// The not-in-state failure of a 5-minute section: "5-minute section, \"C-3\", is not in Kentucky";
// a row index outside 0..32 is named "?".
Failure NotInStateFailure(int letterIndex, int number);

// The point of a location: the one conversion of Carter locations. Sets isConverted, and fills
// failure when it is false; the point is then 0, except after an east/west footage failure,
// which leaves the computed latitude.
LatLong LocationToPoint(const CarterLocation& location, Failure& failure, bool& isConverted);

// CarterLocationToLatLong with the failure in the caller's failure.
bool ConvertLocation(MessageSink& messages, std::string_view identifier,
                     const CarterLocation& location, Failure& failure, double& latitude,
                     double& longitude);

}  // namespace detail

}  // namespace carter
