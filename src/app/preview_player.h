#pragma once

#include "platform/bitmap32.h"

#include <vector>

namespace quillaby {

class TKAniCur;

// Jiffies one 16 ms tick counts for. Not 0.96: the player has always run a little fast, and the
// step lengths people chose were tuned against it.
inline constexpr double kJiffiesPerTick = 1.0074;
inline constexpr int kPreviewTickMs = 16;

// The animation player's state: which step is on show and where its picture goes in the box.
// The window's timer only calls Tick and repaints when it says so; the browser keeps a player
// of its own.
class PreviewPlayer
{
public:
    // Every step's picture on white at step 0's size, and every step's length in jiffies. The
    // pictures are made here once so that playing never decodes a frame.
    void Build(const TKAniCur& document);
    void Clear();

    // Back to step 0 with its first showing one tick short, as after every load or commit.
    void Restart();
    // One timer tick; true when the step changed and the box must be repainted.
    bool Tick();
    // Centres the picture in a box of that size; negative when the picture is larger, so a large
    // frame is cropped equally on both sides.
    void Place(int boxWidth, int boxHeight);

    bool Empty() const { return m_images.empty(); }
    int Step() const { return m_step; }
    double Elapsed() const { return m_elapsed; }
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    const Bitmap32& Picture() const { return m_images[static_cast<std::size_t>(m_step)]; }
    const std::vector<Bitmap32>& FrameImages() const { return m_images; }
    const std::vector<double>& FrameLengths() const { return m_lengths; }

    // For tests and for documents built without a file.
    void SetFrames(std::vector<Bitmap32> images, std::vector<double> lengths);

private:
    std::vector<Bitmap32> m_images;
    std::vector<double> m_lengths;
    int m_step = 0;
    double m_elapsed = 1.0;
    int m_left = 0;
    int m_top = 0;
};

// The picture of one step as the preview shows it: its visible pixels blended over white,
// cropped or padded with white to width x height (a negative side: the frame's own).
Bitmap32 StepPictureOnWhite(const TKAniCur& document, int step, int width = -1, int height = -1);

} // namespace quillaby
