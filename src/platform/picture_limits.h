#pragma once

#include "platform/errors.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillaby {

// The largest picture any reader accepts. A cursor is at most 256 pixels a side; the pictures
// people import or convert are strips (64 frames of 256 fit in 16384) and photos (64 megapixels
// hold any camera's). Every rendering of a picture costs 4 bytes a pixel, so one copy of the
// largest picture is 256 MB and an import holds a few: beyond this a reader refuses by the
// header, before it allocates, rather than exhaust the machine.
inline constexpr std::int64_t kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 26;

// The most pixels a conversion may make of all its frames together: a thousand frames of 256 x
// 256 and more, where a cursor rarely has a hundred of 64 x 64. A clip of many large frames is
// refused before the frames are cut rather than filling memory one frame at a time.
inline constexpr std::int64_t kMaxAnimationPixels = std::int64_t{1} << 28;

// Why a picture of this size is refused, or nothing when it is accepted.
inline std::optional<std::string> PictureSizeProblem(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        return Format("the picture has no pixels (%lld x %lld)", static_cast<long long>(width),
                      static_cast<long long>(height));
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
        return Format("the picture is %lld x %lld pixels, more than the limit of %lld pixels a "
                      "side and %lld pixels in all",
                      static_cast<long long>(width), static_cast<long long>(height),
                      static_cast<long long>(kMaxPictureSide),
                      static_cast<long long>(kMaxPicturePixels));
    return std::nullopt;
}

// Why an animation of this many frames of this size is refused, or nothing.
inline std::optional<std::string> AnimationSizeProblem(std::int64_t frames, std::int64_t width,
                                                       std::int64_t height)
{
    if (frames > 0 && width > 0 && height > 0 && frames * width * height > kMaxAnimationPixels)
        return Format("%lld frames of %lld x %lld pixels are more than the limit of %lld pixels "
                      "in all",
                      static_cast<long long>(frames), static_cast<long long>(width),
                      static_cast<long long>(height), static_cast<long long>(kMaxAnimationPixels));
    return std::nullopt;
}

// The message shown when memory runs out in spite of the limits (other programs may hold it).
inline std::string OutOfMemoryMessage(const std::string& what)
{
    return "There is not enough memory to read " + what + ".";
}

} // namespace quillaby
