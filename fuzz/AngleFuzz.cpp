// Fuzz target: the public reading of latitude and longitude texts. The first byte chooses the
// kind and the decimal comma, the rest is the text. Checks: no crash and no read past the text;
// a value read is finite; a text written only in the dialogue's own characters (no comma, no
// sign, quote or colon, no byte beyond ASCII, no hemisphere letter at either end) reads exactly
// as the dialogue's rule reads it, refused where and why that refuses it; a message quotes the
// text.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "FuzzCheck.hpp"
#include "carter/carter.hpp"

namespace {

using carter::fuzz::ExactText;
using carter::fuzz::Require;

// Whether the text holds only what the dialogue's angle rule knows, so that both readings apply.
bool DialogueOnly(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || std::strchr(",'\":", c) != nullptr) return false;
  }
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return true;
  const std::size_t last = text.find_last_not_of(' ');
  constexpr std::string_view Hemispheres = "NWEnwe";
  return Hemispheres.find(text[first]) == std::string_view::npos &&
         Hemispheres.find(text[last]) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const carter::AngleOptions options{
      true, (data[0] & 1) != 0 ? carter::AngleKind::Longitude : carter::AngleKind::Latitude,
      (data[0] & 2) != 0};
  const ExactText text(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  const carter::Result<double> angle = carter::ParseAngle(text.View(), options);
  if (angle) {
    Require(std::isfinite(angle.value()), "a value read is finite", text.View());
  } else {
    Require(angle.error().message.find(text.View()) != std::string::npos,
            "a refusal quotes the text", text.View());
  }
  if (DialogueOnly(text.View())) {
    const carter::Result<double> dialogue = carter::ParseAngle(text.View());
    Require(angle.ok() == dialogue.ok(), "read exactly where the dialogue reads", text.View());
    if (angle.ok()) {
      Require(angle.value() == dialogue.value(), "the dialogue's value", text.View());
    } else {
      Require(angle.error().code == dialogue.error().code, "the dialogue's reason", text.View());
    }
  }
  return 0;
}
