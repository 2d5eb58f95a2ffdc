/*
 * Declares Bitmap32, a row-major ARGB picture whose pixel at (x, y) lives at index y * width + x,
 * together with the DrawMode it carries. Pixel and SetPixel do no bounds checks, so callers must
 * keep coordinates inside the size.
 */
#pragma once

#include "platform/color.h"

#include <cstdint>
#include <vector>

namespace quillaby {

enum class DrawMode
{
    Opaque,
    Blend
};

// A 32-bit ARGB picture, alpha not premultiplied.
class Bitmap32
{
public:
    Bitmap32() = default;
    Bitmap32(int width, int height, Color32 fill = 0);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Empty() const { return m_width <= 0 || m_height <= 0; }
    void SetSize(int width, int height);
    void Clear(Color32 fill = 0);

    Color32 Pixel(int x, int y) const { return m_pixels[Offset(x, y)]; }
    void SetPixel(int x, int y, Color32 c) { m_pixels[Offset(x, y)] = c; }

    DrawMode Mode() const { return m_mode; }
    void SetMode(DrawMode mode) { m_mode = mode; }

    const std::vector<Color32>& Pixels() const { return m_pixels; }
    std::vector<Color32>& Pixels() { return m_pixels; }

private:
    std::size_t Offset(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
               static_cast<std::size_t>(x);
    }

    int m_width = 0;
    int m_height = 0;
    std::vector<Color32> m_pixels;
    // Only stored and returned here; neither SetPixel nor Clear reads it.
    DrawMode m_mode = DrawMode::Opaque;
};

} // namespace quillaby
