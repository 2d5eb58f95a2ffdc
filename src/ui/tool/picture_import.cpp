/*
 * Turns one picture file into a frame sized and formatted like a given frame, going through the
 * import dialog. The import's questions and progress reports are routed through a Prompts object.
 */
#include "ui/tool/picture_import.h"

#include "app/frame_commands.h"
#include "import/image_import.h"

namespace quillaby::ui {

ImportCallbacks PromptCallbacks(Prompts& prompts)
{
    ImportCallbacks callbacks;
    // Each callback captures prompts by reference, so the callbacks must not outlive it.
    callbacks.runDialog = [&prompts](ImportModel& model) { return prompts.RunImportDialog(model); };
    callbacks.askResize = [&prompts](int pw, int ph, int fw, int fh) {
        return prompts.AskResizeMethod(pw, ph, fw, fh);
    };
    callbacks.progress = [&prompts](int done, int total) { prompts.Progress(done, total); };
    return callbacks;
}

std::optional<std::string> ChooseImportPicture(Prompts& prompts)
{
    const std::vector<std::string> chosen = prompts.ChooseFiles(
        {quillaby::texts::kImportDialogTitle, quillaby::texts::kImportFilter, false});
    if (chosen.empty())
        return std::nullopt;
    // Only the first chosen path is used; an empty list means nothing was chosen.
    return chosen.front();
}

std::unique_ptr<TKExIcon> ImportPictureLike(Prompts& prompts, const std::string& path,
                                            const TKExIconCursor& like)
{
    ImportModel model;
    // The source is prepared with the pixel format and height of like.
    PrepareImportSource(model, path, like.GetPixelFormat(), like.GetHeight());
    const ImportCallbacks callbacks = PromptCallbacks(prompts);
    if (!callbacks.runDialog(model))
        return nullptr;
    // The prompts ask (or not) as the Program Options say.
    ResizeSetting resize;
    // The target size is like's image width by its height. A cancelled dialog has already returned
    // null above.
    return BuildImportedFrame(model, like.Image().Width, like.GetHeight(), resize, callbacks);
}

} // namespace quillaby::ui
