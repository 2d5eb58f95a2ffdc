#include "export/swf/swf_export.h"

#include "export/swf/swf_facade.h"
#include "platform/bitmap.h"
#include "platform/bitmap32.h"

#include <string>

namespace quillaby {
namespace {

// One movie frame per jiffy, shown faster than real time.
constexpr int kMovieFrameRate = 82;

// Moves the current frame on by `jiffies` frames; 0 stays where it is.
void Advance(TswfMovie& movie, std::int64_t& frameCounter, std::int64_t jiffies)
{
    if (jiffies <= 0)
        return;
    frameCounter += jiffies;
    movie.SetCurrentFrame(frameCounter);
}

// Up to 8 bits the frame is drawn over the background, which becomes the see-through colour;
// deeper frames keep their own alpha.
void SetStepBitmap(TSwfObject& object, const TKExIcon& step, TColor background)
{
    if (step.GetPixelFormat() < pf15bit) {
        Bitmap bitmap;
        TKExIconCursor::AssignTo(step.Image(), background, bitmap);
        object.SetBitmap(0, 0, bitmap);
    } else {
        Bitmap32 picture;
        TKExIconCursor::ToBitmap32(step.Image(), picture);
        object.SetBitmap32(0, 0, picture);
    }
}

} // namespace

void ExportSwf(const TKAniCur& document, const SwfExportOptions& options, Stream& out,
               const ProgressFn& progress)
{
    const int steps = document.StepCount();
    TswfMovie movie;
    if (steps > 0) {
        const TKExIcon& first = document.StepFrame(0);
        movie.SetMovieSize(20 * first.GetWidth(), 20 * first.GetHeight());
    } else {
        movie.SetMovieSize(0, 0);
    }
    movie.SetFrameRate(kMovieFrameRate);
    const TColor background = RgbOnly(options.background);
    movie.SetBackground(RedOf(background), GreenOf(background), BlueOf(background));

    std::int64_t frameCounter = 0;
    for (int step = 0; step < steps; ++step) {
        TSwfObject& object = movie.FindOrCreateObject("Cur" + std::to_string(step));
        SetStepBitmap(object, document.StepFrame(step), background);
        movie.PutObject(object);
        if (progress)
            progress(step + 1, steps);
        Advance(movie, frameCounter,
                options.sameTiming ? options.sameTimingJiffies : document.StepRate(step));
        if (step != steps - 1)
            movie.UnplaceObject(object);
    }

    TSwfAction gotoStart;
    gotoStart.MakeGotoFrame(0);
    movie.AddAction(gotoStart);
    TSwfAction play;
    play.MakePlay();
    movie.AddAction(play);
    Advance(movie, frameCounter, 1);

    movie.SaveToStream(out);
}

} // namespace quillaby
