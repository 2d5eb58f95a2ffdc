/*
 * Backs the Properties page's sizes row and its commands: listing and choosing sizes, parsing and
 * adding a typed size, and removing the chosen one. It also picks which image the preview shows
 * for the desktop's pointer size, and renders a frame's other sizes again from one edited image.
 * Commands that change the document set the session's chosen size first and put it back if the
 * command throws. Rescaled images are made from a copy keyed with a colour its picture does not
 * use.
 */
#include "app/sizes_row.h"

#include "app/document_commands.h"
#include "imaging/color_depth.h"
#include "imaging/frame_access.h"
#include "imaging/frame_resize.h"
#include "imaging/median_cut.h"
#include "platform/errors.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quillaby {

SizesRow SizesRowOf(const DocumentSession& session)
{
    SizesRow row;
    const std::vector<ImageSize> sizes = session.Document().Sizes();
    for (const ImageSize& size : sizes)
        row.sizes.push_back(SizeName(size));
    // A chosen size the document no longer holds (after an undo) shows as the nearest one, as
    // the frames show it.
    const ImageSize chosen = session.ChosenSize();
    // -1 marks that no size has been measured yet, so the first one always wins.
    long best = -1;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Manhattan distance: chosen 40x40 is 16 away from both 32x32 and 48x48, and the tie goes
        // to the larger area, 48x48.
        const long distance = std::labs(static_cast<long>(sizes[i].width) - chosen.width) +
                              std::labs(static_cast<long>(sizes[i].height) - chosen.height);
        // row.chosen starts at 0, so this reads a real entry whenever the loop runs.
        const ImageSize current = sizes[static_cast<std::size_t>(row.chosen)];
        const bool larger = static_cast<long>(sizes[i].width) * sizes[i].height >
                            static_cast<long>(current.width) * current.height;
        if (best < 0 || distance < best || (distance == best && larger)) {
            best = distance;
            row.chosen = static_cast<int>(i);
        }
    }
    // With no sizes, the loop never runs: chosen stays 0 and removal is refused.
    row.canRemove = sizes.size() > 1;
    return row;
}

void ChooseSize(DocumentSession& session, int index)
{
    const std::vector<ImageSize> sizes = session.Document().Sizes();
    // An index outside the list clears the choice rather than failing.
    if (index < 0 || index >= static_cast<int>(sizes.size()))
        session.SetChosenSize(std::nullopt);
    else
        session.SetChosenSize(sizes[static_cast<std::size_t>(index)]);
}

std::optional<ImageSize> ParseSizeText(const std::string& text)
{
    // The first 'x' or 'X' splits width from height: "48X32" gives 48 by 32, while "48" alone
    // gives 48x48.
    const std::size_t x = text.find_first_of("xX");
    // Each side must read as an integer from 1 to 256, so "300" or "0x16" yields nothing.
    const auto side = [](const std::string& part) { return ParseInteger(part, 1, 256); };
    if (x == std::string::npos) {
        const auto n = side(text);
        if (!n)
            return std::nullopt;
        return ImageSize{static_cast<int>(*n), static_cast<int>(*n)};
    }
    const auto w = side(text.substr(0, x)), h = side(text.substr(x + 1));
    if (!w || !h)
        return std::nullopt;
    return ImageSize{static_cast<int>(*w), static_cast<int>(*h)};
}

void AddTypedSize(DocumentSession& session, const std::string& text)
{
    const std::optional<ImageSize> size = ParseSizeText(text);
    if (!size)
        throw Error("A size is a number of pixels from 1 to 256, or a width and height such as "
                    "48x48, not \"" +
                    text + "\".");
    // Chosen before the commit, so the windows it tells show the new size at once.
    const std::optional<ImageSize> before = session.chosenSize;
    session.chosenSize = *size;
    try {
        AddSize(session, *size);
    }
    catch (...) {
        session.chosenSize = before;
        throw;
    }
}

bool AskToAddSize(DocumentSession& session, Prompts& prompts)
{
    // The first usual size the cursor lacks is proposed.
    const std::vector<ImageSize> held = session.Document().Sizes();
    std::string proposed;
    // The first of these sides missing as a square size is offered; if all are held, the box
    // starts empty.
    for (const int side : {32, 48, 64, 96, 128, 256, 24, 16})
        if (std::find(held.begin(), held.end(), ImageSize{side, side}) == held.end()) {
            proposed = std::to_string(side);
            break;
        }
    const std::optional<std::string> text =
        prompts.InputBox(texts::kAddSizeTitle, texts::kAddSizePrompt, proposed);
    if (!text)
        return false;
    // Surrounding spaces are trimmed before parsing, so " 48 " is accepted.
    AddTypedSize(session, Trim(*text));
    return true;
}

void RemoveChosenSize(DocumentSession& session)
{
    // The resolved size is taken before the choice is cleared, because RemoveSize needs the size
    // actually shown.
    const ImageSize size = session.ChosenSize();
    const std::optional<ImageSize> before = session.chosenSize;
    // The choice is cleared for the removal and restored only if it throws.
    session.chosenSize.reset();
    try {
        RemoveSize(session, size);
    }
    catch (...) {
        session.chosenSize = before;
        throw;
    }
}

int DesktopCursorSize(const std::optional<std::string>& xcursorSize, double screenScale)
{
    // A usable XCURSOR_SIZE wins over the screen scale; text outside 1 to 256 falls through.
    if (xcursorSize)
        if (const auto size = ParseInteger(Trim(*xcursorSize), 1, 256))
            return static_cast<int>(*size);
    // The negated test also catches NaN. Otherwise, scale 1.5 gives 48, and 0.01 gives
    // lround(0.32) = 0, clamped to 1.
    if (!(screenScale > 0) || screenScale > 256)
        return 32;
    return std::clamp(static_cast<int>(std::lround(screenScale * 32)), 1, 256);
}

int ImageForDesktop(const TKExIconCursor& frame, std::optional<ImageSize> chosen, int desktopSize)
{
    if (chosen)
        return frame.NearestImage(*chosen);
    if (desktopSize > 0)
        return frame.NearestImage({desktopSize, desktopSize});
    return 0;
}

namespace {

bool IsDepthChoice(PixelFormat format)
{
    return format == pf1bit || format == pf4bit || format == pf8bit || format == pf24bit ||
           format == pf32bit;
}

} // namespace

void RerenderOtherSizes(TKExIconCursor& frame, int from)
{
    auto source = ImageOf(frame, from);
    // Keyed with a colour the picture does not show, so its transparency survives the rescale.
    source->TransparentColor = clFuchsia;
    Bitmap drawn;
    source->AssignTo(drawn);
    // The picture is drawn with the fuchsia key, and a colour absent from that drawing becomes the
    // key used for rescaling.
    source->TransparentColor = FindUnusedColor(drawn);
    const Hotspot hotspot = frame.ImageHotspot(from);
    const ImageSize size = frame.SizeOf(from);
    for (int i = 0; i < frame.ImageCount(); ++i) {
        if (i == from)
            continue;
        const ImageSize target = frame.SizeOf(i);
        std::unique_ptr<TKExIcon> made = ResizeFrameTo(*source, target, ResizeOption::Stretch);
        // Each size keeps its colour format.
        const PixelFormat format = frame.Images()[static_cast<std::size_t>(i)]->PixelFormat;
        // Only the five depth choices are converted back; any other format keeps what the rescale
        // produced.
        if (format != made->GetPixelFormat() && IsDepthChoice(format)) {
            // The converted image is given the source's key colour, not the rescaled image's own.
            made->TransparentColor = source->TransparentColor;
            made = ConvertFrameColorFormat(*made, {format, false, true});
        }
        // The rescaled frame's current image replaces image i.
        frame.SetImage(i, made->Images()[static_cast<std::size_t>(made->ImageIndex())]);
        // The hotspot is scaled from the source's size to the target's, so it stays on the same
        // spot of the picture.
        frame.SetImageHotspot(i, ScaledHotspot(hotspot, size, target));
    }
}

std::unique_ptr<TKExIcon> WithEverySize(const TKExIconCursor& frame,
                                        const std::vector<ImageSize>& sizes)
{
    auto source = ImageOf(frame, frame.ImageIndex());
    const ImageSize own = frame.SizeOf(frame.ImageIndex());
    const Hotspot hotspot = frame.ImageHotspot(frame.ImageIndex());
    source->TransparentColor = clFuchsia;
    Bitmap drawn;
    source->AssignTo(drawn);
    source->TransparentColor = FindUnusedColor(drawn);
    std::vector<std::unique_ptr<TKExIcon>> images;
    for (const ImageSize& size : sizes) {
        // The frame's own size takes an unscaled copy instead of a rescale.
        std::unique_ptr<TKExIcon> image = size == own
                                              ? ImageOf(frame, frame.ImageIndex())
                                              : ResizeFrameTo(*source, size, ResizeOption::Stretch);
        image->SetImageHotspot(0, ScaledHotspot(hotspot, own, size));
        images.push_back(std::move(image));
    }
    // An empty size list gives a plain copy of the frame.
    if (images.empty())
        return CopyFrame(frame);
    // Rate, cursor mode and transparent colour go onto the first image only, before the images are
    // joined.
    images.front()->Rate = frame.Rate;
    images.front()->CursorMode = frame.CursorMode;
    images.front()->TransparentColor = frame.TransparentColor;
    return JoinImages(std::move(images));
}

bool OfferToRerenderSizes(Prompts& prompts, TKExIconCursor& frame, int edited)
{
    // No question is asked when there is nothing else to render or the index is out of range.
    if (frame.ImageCount() < 2 || edited < 0 || edited >= frame.ImageCount())
        return false;
    std::string others;
    for (int i = 0; i < frame.ImageCount(); ++i)
        if (i != edited)
            others += (others.empty() ? "" : ", ") + SizeName(frame.SizeOf(i));
    if (!prompts.Confirm(
            Format(texts::kRerenderSizes, others.c_str(), SizeName(frame.SizeOf(edited)).c_str()),
            ConfirmButtons::YesNo))
        return false;
    RerenderOtherSizes(frame, edited);
    return true;
}

} // namespace quillaby
