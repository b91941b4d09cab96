/*
 * Turns two strings into SVG text, the same for the same input, with no state kept between calls.
 * draw_image hashes both strings into 32 bytes, spends two on the background gradient and six on
 * each shape. Changing a constant here redraws the pictures of inputs seen before.
 */
#include "images/image_art.h"

#include <fmt/format.h>
#include <sodium.h>

#include <array>

namespace orvia::gateway::images {

namespace {

constexpr int kSize = 256;
// Two gradient bytes plus 5 shapes of 6 bytes use up the 32-byte hash exactly; a sixth shape would
// read past its end.
constexpr int kShapes = 5;

// Scales a byte to whole degrees: 128 gives 180 and 255 gives 358.
std::string hue_colour(unsigned char byte, int saturation, int lightness) {
  return fmt::format("hsl({},{}%,{}%)", byte * 360 / 256, saturation, lightness);
}

}  // namespace

std::string draw_image(std::string_view preset, std::string_view description) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> hash{};
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(preset.data()),
                            preset.size());
  const unsigned char separator = 0;  // "ab"+"c" and "a"+"bc" draw different pictures
  crypto_hash_sha256_update(&state, &separator, 1);
  crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(description.data()),
                            description.size());
  crypto_hash_sha256_final(&state, hash.data());

  std::string svg = fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{0}\" "
      "viewBox=\"0 0 {0} {0}\"><defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"1\" "
      "y2=\"1\"><stop offset=\"0\" stop-color=\"{1}\"/><stop offset=\"1\" stop-color=\"{2}\"/>"
      "</linearGradient></defs><rect width=\"{0}\" height=\"{0}\" fill=\"url(#g)\"/>",
      kSize, hue_colour(hash[0], 70, 55), hue_colour(hash[1], 65, 35));
  for (int i = 0; i < kShapes; ++i) {
    const auto* b = &hash[2 + static_cast<std::size_t>(i) * 6];
    const int x = b[0] * kSize / 256;
    const int y = b[1] * kSize / 256;
    // Ranges from 24 to 95, since 255 * 72 / 256 is 71. x and y are the centre, so a shape near an
    // edge is cut off by the view box.
    const int size = 24 + b[2] * 72 / 256;
    // b[4] sets both the lightness and the kind of shape: 52 gives 62% and, being even, a circle.
    const auto colour = hue_colour(b[3], 75, 60 + b[4] % 25);
    const double opacity = 0.35 + (b[5] % 50) / 100.0;
    if (b[4] % 2 == 0) {
      svg += fmt::format("<circle cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"{}\" opacity=\"{:.2f}\"/>", x,
                         y, size / 2, colour, opacity);
    } else {
      svg += fmt::format(
          "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" rx=\"{}\" fill=\"{}\" "
          "opacity=\"{:.2f}\" transform=\"rotate({} {} {})\"/>",
          x - size / 2, y - size / 2, size, size, size / 6, colour, opacity, b[5] % 90, x, y);
    }
  }
  svg += "</svg>";
  return svg;
}

}  // namespace orvia::gateway::images
