/*
 * Sizes and fills a Bitmap32: SetSize clamps negative sizes to zero and zeroes every pixel, so the
 * constructor fills only after sizing.
 */
#include "platform/bitmap32.h"

#include <algorithm>

namespace quillaby {

Bitmap32::Bitmap32(int width, int height, Color32 fill)
{
    SetSize(width, height);
    Clear(fill);
}

void Bitmap32::SetSize(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0);
}

void Bitmap32::Clear(Color32 fill)
{
    std::fill(m_pixels.begin(), m_pixels.end(), fill);
}

} // namespace quillaby
