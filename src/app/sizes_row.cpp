#include "app/sizes_row.h"

#include "app/document_commands.h"
#include "platform/errors.h"
#include "platform/text.h"

#include <algorithm>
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
    long best = -1;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const long distance = std::labs(static_cast<long>(sizes[i].width) - chosen.width) +
                              std::labs(static_cast<long>(sizes[i].height) - chosen.height);
        const ImageSize current = sizes[static_cast<std::size_t>(row.chosen)];
        const bool larger = static_cast<long>(sizes[i].width) * sizes[i].height >
                            static_cast<long>(current.width) * current.height;
        if (best < 0 || distance < best || (distance == best && larger)) {
            best = distance;
            row.chosen = static_cast<int>(i);
        }
    }
    row.canRemove = sizes.size() > 1;
    return row;
}

void ChooseSize(DocumentSession& session, int index)
{
    const std::vector<ImageSize> sizes = session.Document().Sizes();
    if (index <= 0 || index >= static_cast<int>(sizes.size()))
        session.chosenSize.reset();
    else
        session.chosenSize = sizes[static_cast<std::size_t>(index)];
}

std::optional<ImageSize> ParseSizeText(const std::string& text)
{
    const std::size_t x = text.find_first_of("xX");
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
    AddSize(session, *size);
    session.chosenSize = *size;
}

void RemoveChosenSize(DocumentSession& session)
{
    RemoveSize(session, session.ChosenSize());
    session.chosenSize.reset();
}

} // namespace quillaby
