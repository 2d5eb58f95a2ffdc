#pragma once

#include "document/ex_icon.h"
#include "platform/errors.h"
#include "platform/png_codec.h"

#include <cstddef>
#include <cstdint>

namespace quillaby {

// The largest side an icon directory can describe. PNG images inside icons and cursors are
// refused beyond it by their header, before anything is decoded.
inline constexpr int kMaxIconSide = 256;

// An image inside an icon, cursor or frame that cannot be used; the text says why.
class IconImageError : public Error
{
public:
    using Error::Error;
};

// Decodes the PNG image of an icon, cursor or frame; raises IconImageError for a damaged PNG or
// one larger than kMaxIconSide.
PngPicture DecodeIconPng(const std::uint8_t* data, std::size_t size);

// Replaces the PNG bytes of an IsPng image by the decoded 32-bit picture (header, rows, no
// mask), taking its size, and its palette for a paletted format. Raises IconImageError for a
// damaged PNG.
void DecodePngImage(TKExIconImage& image);

} // namespace quillaby
