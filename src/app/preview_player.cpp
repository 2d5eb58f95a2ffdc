/*
 * Turns an animated cursor document into preview pictures and plays them step by step. Build
 * decodes each frame once, either blending it over white or keeping its alpha, and records for
 * every step which picture it shows and how many jiffies it lasts. Tick then advances through
 * those steps on a timer without decoding anything. StepPictureOnWhite also renders a single step
 * as the preview box shows it.
 */
#include "app/preview_player.h"

#include "document/ani_cursor.h"
#include "imaging/frame_access.h"

#include <algorithm>

namespace quillaby {

namespace {

// Blends c over opaque white with rounding: alpha 0 gives white, 255 gives the colour itself, and
// a black channel at alpha 128 gives (0 + 255*127 + 127)/255 = 127. The result is always opaque.
Color32 OverWhite(Color32 c)
{
    const int a = AlphaOf32(c);
    const auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
    return MakeColor32(255, mix(RedOf32(c)), mix(GreenOf32(c)), mix(BlueOf32(c)));
}

Bitmap32 ShownImage(const TKExIconCursor& frame, int image)
{
    Bitmap32 argb;
    // Image 0 and any index out of range fall back to the frame itself.
    if (image <= 0 || image >= frame.ImageCount())
        frame.ToVisibleBitmap32(argb);
    else
        TKExIconCursor::ToVisibleBitmap32(*frame.Images()[static_cast<std::size_t>(image)], argb);
    return argb;
}

} // namespace

Bitmap32 StepPictureOnWhite(const TKAniCur& document, int step, int width, int height, int image)
{
    const Bitmap32 argb = ShownImage(document.StepFrame(step), image);
    // A negative side takes the decoded image's; the canvas starts white and only the overlap is
    // copied, so a larger image is cropped and a smaller one padded.
    if (width < 0)
        width = argb.Width();
    if (height < 0)
        height = argb.Height();
    Bitmap32 picture(width, height, MakeColor32(255, 255, 255, 255));
    const int w = std::min(width, argb.Width());
    const int h = std::min(height, argb.Height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.SetPixel(x, y, OverWhite(argb.Pixel(x, y)));
    return picture;
}

void PreviewPlayer::Build(const TKAniCur& document, Pictures pictures, const ImageChoice& image)
{
    m_images.clear();
    m_stepPicture.clear();
    m_lengths.clear();
    const int steps = document.StepCount();
    if (steps > 0 && document.FrameCount() > 0) {
        // Maps each frame index to its picture in m_images, -1 until first shown, so a frame used
        // by several steps is decoded once.
        std::vector<int> pictureOfFrame(static_cast<std::size_t>(document.FrameCount()), -1);
        m_stepPicture.reserve(static_cast<std::size_t>(steps));
        m_lengths.reserve(static_cast<std::size_t>(steps));
        int width = -1, height = -1;
        for (int step = 0; step < steps; ++step) {
            int& picture = pictureOfFrame[static_cast<std::size_t>(document.StepFrameIndex(step))];
            if (picture < 0) {
                picture = static_cast<int>(m_images.size());
                const TKExIcon& frame = document.StepFrame(step);
                const int shown = image ? image(frame) : 0;
                m_images.push_back(pictures == Pictures::OnWhite
                                       ? StepPictureOnWhite(document, step, width, height, shown)
                                       : ShownImage(frame, shown));
                // From the first picture on, width and height hold its size, so every later
                // OnWhite picture is cropped or padded to step 0's frame; Transparent pictures
                // ignore them.
                width = m_images.front().Width();
                height = m_images.front().Height();
            }
            m_stepPicture.push_back(picture);
            // Lengths are kept per step, even for steps that share a picture.
            m_lengths.push_back(static_cast<double>(document.StepRate(step)));
        }
    }
    Restart();
}

void PreviewPlayer::Clear()
{
    SetFrames({}, {});
}

void PreviewPlayer::SetFrames(std::vector<Bitmap32> images, std::vector<double> lengths)
{
    m_images = std::move(images);
    // Step i shows picture i; lengths are cut or padded with 0.0 to the image count, and a step of
    // length 0 moves on at every tick.
    m_stepPicture.resize(m_images.size());
    for (std::size_t i = 0; i < m_stepPicture.size(); ++i)
        m_stepPicture[i] = static_cast<int>(i);
    m_lengths = std::move(lengths);
    m_lengths.resize(m_images.size(), 0.0);
    Restart();
}

void PreviewPlayer::Restart()
{
    // Starting at 1.0 rather than 0 shortens only the first showing: with a length of 5 the step
    // changes on the fourth tick (1 + 4 x 1.0074 = 5.03), and on the fifth tick after that.
    m_elapsed = 1.0;
    m_step = 0;
}

bool PreviewPlayer::Tick()
{
    if (m_stepPicture.empty())
        return false;
    m_elapsed += kJiffiesPerTick;
    // The step advances once elapsed reaches its length; any overshoot is dropped when elapsed
    // resets to 0, and the modulo wraps the last step back to step 0.
    if (m_elapsed < m_lengths[static_cast<std::size_t>(m_step)])
        return false;
    m_step = (m_step + 1) % StepCount();
    m_elapsed = 0.0;
    return true;
}

} // namespace quillaby
