// A picture of at most 16 colour indices as one sixel image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tb {

// The sixel image of the w x h pixels at px (rows stride bytes apart), each a
// colour index 0..15 into palette (0xRRGGBB). Every pixel is painted, in its
// own colour register, so that the image covers whatever the terminal showed
// there; rows past h in the last band of six are left as they were. Only the
// colours the image uses are defined.
std::string sixel_image(const std::uint8_t* px, int w, int h, std::size_t stride, const std::uint32_t* palette);

}  // namespace tb
