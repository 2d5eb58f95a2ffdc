#pragma once

#include "platform/bitmap32.h"

#include <functional>
#include <vector>

namespace quillaby {

class TKAniCur;
class TKExIconCursor;

// Which image of a frame a picture is made of; unset: each frame's first.
using ImageChoice = std::function<int(const TKExIconCursor& frame)>;

// Jiffies one 16 ms tick counts for. Not 0.96: the player has always run a little fast, and the
// step lengths people chose were tuned against it.
inline constexpr double kJiffiesPerTick = 1.0074;
inline constexpr int kPreviewTickMs = 16;

// The animation player's state: which step is on show.
// The window's timer only calls Tick and repaints when it says so; the browser keeps a player
// of its own.
class PreviewPlayer
{
public:
    enum class Pictures
    {
        OnWhite,    // the preview box: blended over white at step 0's size
        Transparent // a pointer: each frame's own size, its alpha kept
    };

    // Every frame's picture, once per frame however many steps show it, and every step's
    // length in jiffies. Made here once so that playing never decodes.
    void Build(const TKAniCur& document, Pictures pictures = Pictures::OnWhite,
               const ImageChoice& image = {});
    void Clear();

    // Back to step 0 with its first showing one tick short, as after every load or commit.
    void Restart();
    // One timer tick; true when the step changed and the box must be repainted.
    bool Tick();

    bool Empty() const { return m_stepPicture.empty(); }
    int StepCount() const { return static_cast<int>(m_stepPicture.size()); }
    int PictureCount() const { return static_cast<int>(m_images.size()); }
    int Step() const { return m_step; }
    double Elapsed() const { return m_elapsed; }
    const Bitmap32& Picture() const { return StepPicture(m_step); }
    const Bitmap32& StepPicture(int step) const
    {
        return m_images[static_cast<std::size_t>(m_stepPicture[static_cast<std::size_t>(step)])];
    }
    const std::vector<double>& FrameLengths() const { return m_lengths; }

    // One picture per step, for tests and for documents built without a file.
    void SetFrames(std::vector<Bitmap32> images, std::vector<double> lengths);

private:
    std::vector<Bitmap32> m_images;
    std::vector<int> m_stepPicture; // which of m_images each step shows
    std::vector<double> m_lengths;
    int m_step = 0;
    double m_elapsed = 1.0;
};

// The picture of one step as the preview shows it: its visible pixels blended over white,
// cropped or padded with white to width x height (a negative side: the image's own).
Bitmap32 StepPictureOnWhite(const TKAniCur& document, int step, int width = -1, int height = -1,
                            int image = 0);

} // namespace quillaby
