#include "app/picture_import.h"

#include "app/frame_commands.h"
#include "import/image_import.h"

namespace quillaby {

std::optional<ResizeAnswer> AskResizeQuestion(Prompts& prompts, ProgramOptions* options,
                                              int pictureWidth, int pictureHeight, int frameWidth,
                                              int frameHeight)
{
    if (options && !options->askResizeMethod)
        return ResizeAnswer{ResizeOption::Stretch, false};
    const std::optional<ResizeAnswer> answer =
        prompts.AskResizeMethod(pictureWidth, pictureHeight, frameWidth, frameHeight);
    if (answer && options)
        options->askResizeMethod = !answer->dontAskAgain;
    return answer;
}

ImportCallbacks PromptCallbacks(Prompts& prompts, ProgramOptions* options)
{
    ImportCallbacks callbacks;
    callbacks.runDialog = [&prompts](ImportModel& model) { return prompts.RunImportDialog(model); };
    callbacks.askResize = [&prompts, options](int pw, int ph, int fw, int fh) {
        return AskResizeQuestion(prompts, options, pw, ph, fw, fh);
    };
    callbacks.progress = [&prompts](int done, int total) { prompts.Progress(done, total); };
    return callbacks;
}

std::optional<std::string> ChooseImportPicture(Prompts& prompts)
{
    const std::vector<std::string> chosen =
        prompts.ChooseFiles({texts::kImportDialogTitle, texts::kImportFilter, false});
    if (chosen.empty())
        return std::nullopt;
    return chosen.front();
}

std::unique_ptr<TKExIcon> ImportPictureLike(Prompts& prompts, ProgramOptions* options,
                                            const std::string& path, const TKExIconCursor& like)
{
    ImportModel model;
    PrepareImportSource(model, path, like.GetPixelFormat(), like.GetHeight());
    const ImportCallbacks callbacks = PromptCallbacks(prompts, options);
    if (!callbacks.runDialog(model))
        return nullptr;
    // Asked afresh for every picture: only the Program Options keep "Don't ask me again".
    ResizeSetting resize;
    auto frame = BuildImportedFrame(model, like.Image().Width, like.GetHeight(), resize, callbacks);
    // The picture takes the place of the frame's: it keeps the frame's hotspot.
    if (frame)
        frame->SetEveryHotspot(like.ImageHotspot(like.ImageIndex()),
                               like.SizeOf(like.ImageIndex()));
    return frame;
}

} // namespace quillaby
