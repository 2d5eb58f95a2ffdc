/*
 * Lays the listed steps of a cursor document end to end in one 32-bit bitmap. A first pass
 * converts each step's image and measures the strip: the sum of the sides along it and the largest
 * side across it. A second pass blends every picture, in list order, over the background into its
 * slot.
 */
#include "export/bitmap_strip.h"

#include <algorithm>

namespace quillaby {
namespace {

// Source over destination: the colour as frames are drawn over their key, the alpha accumulated.
Color32 BlendOver(Color32 source, Color32 destination)
{
    const int a = AlphaOf32(source);
    // a of 255 keeps the source and 0 keeps the destination; the division truncates, so a = 128
    // over s = 0, d = 255 gives 127.
    auto mix = [a](int s, int d) { return s + ((255 - a) * (d - s)) / 255; };
    const int da = AlphaOf32(destination);
    // Alpha accumulates: a = 128 over da = 255 gives 128 + 127 = 255.
    return MakeColor32(a + ((255 - a) * da) / 255, mix(RedOf32(source), RedOf32(destination)),
                       mix(GreenOf32(source), GreenOf32(destination)),
                       mix(BlueOf32(source), BlueOf32(destination)));
}

} // namespace

Bitmap32 BuildBitmapStrip(const TKAniCur& document, TColor background,
                          const std::vector<int>& steps, bool vertical, const ProgressFn& progress)
{
    std::vector<Bitmap32> pictures;
    pictures.reserve(steps.size());
    int along = 0, across = 0;
    for (const int step : steps) {
        // Reported while converting, before the strip is drawn, with counts starting at 1.
        if (progress)
            progress(static_cast<int>(pictures.size()) + 1, static_cast<int>(steps.size()));
        Bitmap32 picture;
        TKExIconCursor::ToBitmap32(document.StepFrame(step).Image(), picture);
        along += vertical ? picture.Height() : picture.Width();
        across = std::max(across, vertical ? picture.Width() : picture.Height());
        pictures.push_back(std::move(picture));
    }
    if (pictures.empty())
        return Bitmap32();

    Bitmap32 strip(vertical ? across : along, vertical ? along : across, Color32Of(background, 0));
    int position = 0;
    for (const Bitmap32& picture : pictures) {
        // Across the strip a smaller step sits a quarter of the difference in, not half.
        const int left = vertical ? (across - picture.Width()) / 4 : position;
        const int top = vertical ? position : (across - picture.Height()) / 4;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                strip.SetPixel(left + x, top + y,
                               BlendOver(picture.Pixel(x, y), strip.Pixel(left + x, top + y)));
        position += vertical ? picture.Height() : picture.Width();
    }
    return strip;
}

} // namespace quillaby
