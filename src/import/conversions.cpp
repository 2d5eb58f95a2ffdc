/*
 * Turns a bitmap strip, an animated GIF, an AVI clip or a single cursor or icon file into an
 * animated-cursor document. The first three run in two stages. A Prepare function reads the source
 * into an ImportModel with starting settings and wraps it in a PreparedConversion, which selects
 * the first frame and the whole picture. After the caller's optional dialog has edited the model,
 * Cut walks every source frame: it cuts the selection, builds a frame in the chosen pixel format
 * and sets the frame's rate from the source's timing. Icon files skip the model and become one
 * frame directly, and every path runs inside Converting, so running out of memory is reported with
 * the file's name.
 */
#include "import/conversions.h"

#include "imaging/median_cut.h"
#include "import/file_kind.h"
#include "import/import_model.h"
#include "platform/bmp_codec.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/picture_limits.h"
#include "platform/png_codec.h"
#include "platform/stream.h"

#include <cfenv>
#include <cmath>
#include <unordered_set>

namespace quillaby {
namespace {

// Rounds to nearest with ties to even under a temporarily forced mode, then restores the caller's
// mode: 2.5 gives 2, 3.5 gives 4 and 5.99988 gives 6. Results at or below zero become 0.
std::uint32_t RoundHalfEven(double value)
{
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return rounded <= 0 ? 0 : static_cast<std::uint32_t>(rounded);
}

// The strip rule: a strip is a row or column of squares.
std::vector<Bitmap> CutStrip(const Bitmap& strip)
{
    const int w = strip.Width(), h = strip.Height();
    // A square picture, or one whose long side is not a multiple of the short side, fails both
    // tests; 96×32 is horizontal with side 32 and count 3, so frames start at x = 0, 32 and 64.
    const bool horizontal = w > h && h > 0 && w % h == 0;
    const bool vertical = h > w && w > 0 && h % w == 0;
    if (!horizontal && !vertical)
        throw Error(texts::kNotAStrip);
    const int side = std::min(w, h);
    const int count = std::max(w, h) / side;
    std::vector<Bitmap> frames;
    for (int i = 0; i < count; ++i) {
        Bitmap frame(side, side, strip.Format());
        // Raw values and the strip's palette are copied unchanged, so a paletted strip keeps its
        // indices.
        frame.SetPalette(strip.GetPalette());
        const int ox = horizontal ? i * side : 0, oy = horizontal ? 0 : i * side;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                frame.SetRaw(x, y, strip.Raw(ox + x, oy + y));
        frames.push_back(std::move(frame));
    }
    return frames;
}

// The palette a cut GIF frame is built with: its own, unless composing brought in colours it
// lacks; then the colours the cut really shows (reduced only if there are too many).
Palette GifFramePalette(const Bitmap& cut, const Palette& own, const Bitmap& mask)
{
    // Mostly the frame's own palette covers the cut: a look-up per pixel finds that without
    // sorting every pixel's colour.
    if (!own.empty()) {
        std::unordered_set<TColor> ownColors;
        for (const TColor c : own)
            ownColors.insert(RgbOnly(c));
        bool covered = true;
        for (int y = 0; y < cut.Height() && covered; ++y)
            for (int x = 0; x < cut.Width() && covered; ++x)
                covered = mask.Raw(x, y) || ownColors.count(RgbOnly(cut.Pixel(x, y))) > 0;
        if (covered)
            return own;
    }
    std::vector<TColor> shown;
    for (int y = 0; y < cut.Height(); ++y)
        for (int x = 0; x < cut.Width(); ++x)
            if (!mask.Raw(x, y))
                shown.push_back(cut.Pixel(x, y));
    // Sorted and de-duplicated for the binary search below, which works only if this order matches
    // its red, green, blue comparison.
    shown = SortedDistinctColors(std::move(shown));
    const Palette sorted = SortedDistinctColors(own);
    bool covered = true;
    for (TColor c : shown)
        if (!std::binary_search(sorted.begin(), sorted.end(), c, [](TColor a, TColor b) {
                return std::make_tuple(RedOf(a), GreenOf(a), BlueOf(a)) <
                       std::make_tuple(RedOf(b), GreenOf(b), BlueOf(b));
            })) {
            covered = false;
            break;
        }
    // An empty own palette is never returned, even though an empty set of shown colours counts as
    // covered.
    if (covered && !own.empty())
        return own;
    // Up to 256 distinct shown colours become the palette exactly; more than that, or none because
    // every pixel is masked, go through an 8-bit reduction that leaves masked pixels out.
    if (!shown.empty() && shown.size() <= 256)
        return Palette(shown.begin(), shown.end());
    return ReduceBitmapColors(cut, 8, mask).GetPalette();
}

using Source = PreparedConversion::Source;

std::unique_ptr<TKAniCur> CutFrames(ImportModel& model, Source source, const std::string& path,
                                    const ProgressFn& progress)
{
    model.StoreSelection();

    auto document = std::make_unique<TKAniCur>();
    const int n = model.SourceFrameCount();
    // The frame count and selection size are checked before any frame is built, and the message
    // names the file.
    if (const auto problem =
            AnimationSizeProblem(n, model.SelectionWidth(), model.SelectionHeight()))
        throw Error("\"" + FileNameOf(path) + "\" cannot be converted: " + *problem + ".");
    // Computed once because every AVI frame has the same duration: 10 hundredths gives 6 jiffies.
    const std::uint32_t aviRate =
        source == Source::Avi ? AviDurationToJiffies(model.Avi()->FrameDuration()) : 0;
    for (int i = 0; i < n; ++i) {
        model.SelectEntry(i);
        // Progress counts from 1, so the last call reports n of n.
        if (progress)
            progress(i + 1, n);
        const Bitmap cut = model.CutSelection();
        const Bitmap mask = model.CutMask(cut);

        auto frame = std::make_unique<TKExIcon>();
        frame->CursorMode = true;
        frame->SetPixelFormat(model.targetFormat);
        frame->SetHeight(cut.Height());
        frame->SetWidth(cut.Width());
        // Without makeTransparent, TransparentColor keeps the value a new TKExIcon starts with.
        if (model.makeTransparent)
            frame->TransparentColor = model.transparencyColor;

        // The mask comes from the settings alone: without "Set the color as transparent" no
        // colour of the picture turns into a hole.
        if (model.targetFormat == pf32bit && model.keepAlpha && cut.Format() == pf32bit) {
            // Alpha survives only when the target is 32-bit, the keep-alpha setting is on and the
            // cut itself is 32-bit; each pixel is then combined with its own alpha.
            Bitmap32 argb(cut.Width(), cut.Height());
            for (int y = 0; y < cut.Height(); ++y)
                for (int x = 0; x < cut.Width(); ++x)
                    argb.SetPixel(x, y, Color32Of(cut.Pixel(x, y), cut.Alpha(x, y)));
            frame->FromBitmap32(argb);
        } else if (source == Source::Gif) {
            const DecodedGifFrame& gifFrame = model.Gif()->frames[static_cast<std::size_t>(i)];
            // The GIF branch comes after the alpha branch, and the GIF prepare step turns
            // keepAlpha off, so GIF frames always reach this palette choice.
            frame->FromColorMaskPalette(cut, mask, GifFramePalette(cut, gifFrame.palette, mask));
        } else if (IsPaletted(model.targetFormat) && IsPaletted(cut.Format())) {
            // When both sides are paletted, the cut's indices keep the cut's palette.
            frame->FromColorMaskPalette(cut, mask, cut.GetPalette());
        } else {
            frame->FromColorMask(cut, mask);
        }

        switch (source) {
        case Source::Strip:
            frame->Rate = 10;
            break;
        case Source::Gif: {
            const DecodedGifFrame& gifFrame = model.Gif()->frames[static_cast<std::size_t>(i)];
            // A GIF frame without a control block gets 10, like a strip; a delay of 10 hundredths
            // gives 6.
            frame->Rate = gifFrame.hasControl ? GifDelayToJiffies(gifFrame.delay) : 10;
            break;
        }
        case Source::Avi:
            frame->Rate = aviRate;
            break;
        }
        document->AddFrame(std::move(frame));
    }
    document->Title = texts::kConvertedFrom + FileNameOf(path);
    document->Author = texts::kBuiltWith;
    document->Pack(0, 0);
    return document;
}

// Memory can still run out in spite of the limits (other programs hold it too): the user
// then reads which file could not be converted, not the allocator's name for it.
template <typename Body> auto Converting(const std::string& path, Body body) -> decltype(body())
{
    try {
        // Only bad_alloc is translated; every other exception passes through unchanged.
        return body();
    }
    catch (const std::bad_alloc&) {
        throw Error(OutOfMemoryMessage("\"" + FileNameOf(path) + "\""));
    }
}

// Why the first image of a cursor or icon file the frame decoder refused cannot be used, as far
// as its directory entry and bitmap header tell.
std::string FirstImageProblem(const std::vector<std::uint8_t>& bytes)
{
    // The first directory entry follows the 6-byte file header, with its image size at +8 and its
    // offset at +12; a bitmap header is 40 bytes.
    constexpr std::size_t kEntry = 6, kHeader = 40;
    const std::uint32_t size = GetU32(bytes.data() + kEntry + 8);
    const std::uint32_t offset = GetU32(bytes.data() + kEntry + 12);
    // Tested as offset < size first, so the subtraction cannot wrap; 4 bytes are needed to read
    // the header-size field.
    if (offset >= bytes.size() || bytes.size() - offset < 4)
        return "the file ends before its first image does";
    const std::uint8_t* image = bytes.data() + offset;
    if (GetU32(image) != kHeader)
        return "its first image has no bitmap header a cursor can hold";
    if (size < kHeader)
        return "its directory gives its first image " + std::to_string(size) +
               " bytes, fewer than the image's own header needs";
    if (bytes.size() - offset < kHeader)
        return "the file ends inside its first image's header";
    const std::uint32_t compression = GetU32(image + 16);
    // 0 is uncompressed and 3 is bit fields; any other compression is refused.
    if (compression != 0 && compression != 3)
        return "its first image is compressed in a way a cursor cannot hold";
    // Sixteen bits are held only as bit fields: without them they are 15-bit colour.
    const unsigned bits = GetU16(image + 14);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32 &&
        !(bits == 16 && compression == 3))
        return "its first image has " + std::to_string(bits) +
               " bits a pixel, which a cursor cannot hold";
    // The stored height covers both the colour image and the mask, so it is halved: width 32 and
    // height field 64 print "32 x 32". Signed casts show negative fields with their sign.
    return "its first image's header describes " +
           std::to_string(static_cast<std::int32_t>(GetU32(image + 4))) + " x " +
           std::to_string(static_cast<std::int32_t>(GetU32(image + 8)) / 2) +
           " pixels, which its bytes do not hold";
}

} // namespace

std::uint32_t GifDelayToJiffies(std::uint16_t delay)
{
    // Hundredths of a second to sixtieths: a delay of 10 gives 5.99988, then 6; a delay of 5 gives
    // 2.99994, then 3.
    return RoundHalfEven(delay / 1.6667);
}

std::uint32_t AviDurationToJiffies(int duration)
{
    // Duration 5 gives 3.00012, then 3; duration 25 gives 15.0006, then 15.
    return RoundHalfEven(duration / 1.6666);
}

PreparedConversion PrepareBitmapStrip(const std::string& path)
{
    return Converting(path, [&] {
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
        const Bitmap strip = DecodeBmp(bytes.data(), bytes.size());
        auto prepared = std::make_unique<ImportModel>();
        ImportModel& model = *prepared;
        StripSource frames{CutStrip(strip)};
        // The count is taken before the frames are moved into the model's source.
        const int count = static_cast<int>(frames.frames.size());
        model.source = std::move(frames);
        model.caption = "Convert Bitmap Strip";
        model.targetFormat = strip.Format();
        const bool alpha = strip.Format() == pf32bit;
        // A 32-bit strip keeps its alpha and has no transparency colour; any other strip uses its
        // top-left pixel's colour as the transparency colour.
        model.makeTransparent = !alpha;
        model.transparencyColor = strip.Pixel(0, 0);
        model.keepAlphaEnabled = model.keepAlpha = alpha;
        model.SetFrameEntries(count);
        return PreparedConversion(std::move(prepared), Source::Strip, path);
    });
}

PreparedConversion PrepareAnimatedGif(const std::string& path)
{
    return Converting(path, [&] {
        auto prepared = std::make_unique<ImportModel>();
        ImportModel& model = *prepared;
        GifSource gif;
        gif.animation = std::make_unique<GifAnimation>(LoadGifFile(path));
        // Each frame is composed on the whole screen: refused before the first is drawn.
        if (const auto problem =
                AnimationSizeProblem(static_cast<std::int64_t>(gif.animation->frames.size()),
                                     gif.animation->width, gif.animation->height))
            throw Error("\"" + FileNameOf(path) + "\" cannot be converted: " + *problem + ".");
        model.caption = "Convert Animated GIF";
        model.targetFormat = pf8bit;
        model.makeTransparent = true;
        model.transparencyColor = FindUnusedColor(GifColorsBitmap(*gif.animation));
        model.keepAlphaEnabled = model.keepAlpha = false;
        // Must come before the move below, which takes the animation out of gif.
        model.SetFrameEntries(static_cast<int>(gif.animation->frames.size()));
        model.source = std::move(gif);
        return PreparedConversion(std::move(prepared), Source::Gif, path);
    });
}

PreparedConversion PrepareAviClip(const std::string& path)
{
    return Converting(path, [&] {
        auto prepared = std::make_unique<ImportModel>();
        ImportModel& model = *prepared;
        // The reader goes into the model before Open, so if Open throws, destroying the model
        // destroys the reader, whose destructor calls Close.
        model.source = AviSource{std::make_unique<TKAVIReader>()};
        TKAVIReader& reader = *model.Avi();
        reader.Open(path);
        model.caption = "Convert AVI (Video for Windows)";
        model.targetFormat = pf24bit;
        model.makeTransparent = false;
        model.keepAlphaEnabled = model.keepAlpha = false;
        // First 0 and last 9 give 10 entries; a zero-length clip gives 0.
        model.SetFrameEntries(reader.LastFrame() - reader.FirstFrame() + 1);
        return PreparedConversion(std::move(prepared), Source::Avi, path);
    });
}

PreparedConversion::PreparedConversion(std::unique_ptr<ImportModel> model, Source source,
                                       std::string path)
    : m_model(std::move(model)), m_source(source), m_path(std::move(path))
{
    // Every prepared conversion starts on the first frame with the whole picture selected.
    m_model->SelectEntry(0);
    m_model->SelectAll();
}

PreparedConversion::PreparedConversion(PreparedConversion&&) noexcept = default;
PreparedConversion& PreparedConversion::operator=(PreparedConversion&&) noexcept = default;
PreparedConversion::~PreparedConversion() = default;

std::unique_ptr<TKAniCur> PreparedConversion::Cut(const ProgressFn& progress)
{
    return Converting(m_path, [&] { return CutFrames(*m_model, m_source, m_path, progress); });
}

namespace {

std::unique_ptr<TKAniCur> Convert(PreparedConversion prepared, const ImportCallbacks& callbacks)
{
    // Without a runDialog callback the cut runs with the prepared settings; a dialog that returns
    // false cancels, and the result is nullptr.
    if (callbacks.runDialog && !callbacks.runDialog(prepared.Model()))
        return nullptr;
    return prepared.Cut(callbacks.progress);
}

} // namespace

std::unique_ptr<TKAniCur> ConvertBitmapStrip(const std::string& path,
                                             const ImportCallbacks& callbacks)
{
    return Convert(PrepareBitmapStrip(path), callbacks);
}

std::unique_ptr<TKAniCur> ConvertAnimatedGif(const std::string& path,
                                             const ImportCallbacks& callbacks)
{
    return Convert(PrepareAnimatedGif(path), callbacks);
}

std::unique_ptr<TKAniCur> ConvertAviClip(const std::string& path, const ImportCallbacks& callbacks)
{
    return Convert(PrepareAviClip(path), callbacks);
}

std::unique_ptr<TKAniCur> ConvertIconFile(const std::string& path)
{
    return Converting(path, [&] {
        const auto refused = [&](const std::string& why) {
            return Error("\"" + FileNameOf(path) + "\" cannot be opened: " + why + ".");
        };
        // The bytes are shared so the stream can hold them while FirstImageProblem still reads
        // them after loading.
        auto bytes = std::make_shared<const std::vector<std::uint8_t>>(ReadWholeFile(path));
        const std::uint8_t* head = bytes->data();
        if (!LooksLikeIconFile(head, bytes->size())) {
            // A header with reserved 0 and type 1 or 2 that LooksLikeIconFile still refused is
            // reported as an empty directory.
            if (bytes->size() >= 6 && GetU16(head) == 0 &&
                (GetU16(head + 2) == 1 || GetU16(head + 2) == 2))
                throw refused("its directory lists no image");
            if (HasPngSignature(head, bytes->size()))
                throw refused("it is a PNG picture, not a cursor or icon file");
            throw refused("it is not a cursor or icon file");
        }
        const bool icon = GetU16(head + 2) == 1;
        // The count the header lists; after Pack it is compared with the images kept.
        const int listed = GetU16(head + 4);

        auto frame = std::make_unique<TKExIcon>();
        try {
            ByteBlockStream stream(bytes);
            frame->LoadFrameFromStream(stream);
        }
        catch (const StreamReadError&) {
            // A short file is reported in the user's words, and any other Error keeps its own text
            // after the file name.
            throw refused("the file ends before its images do");
        }
        catch (const Error& e) {
            throw refused(e.what());
        }
        if (frame->BadFormat)
            throw refused(FirstImageProblem(*bytes));
        if (icon)
            for (int i = 0; i < frame->ImageCount(); ++i) {
                const ImageSize size = frame->SizeOf(i);
                // Icons get their hotspot at the centre of each image: 32×48 gives (16, 24).
                frame->SetImageHotspot(i, {static_cast<std::uint16_t>(size.width / 2),
                                           static_cast<std::uint16_t>(size.height / 2)});
            }
        frame->Rate = 10;

        auto document = std::make_unique<TKAniCur>();
        document->Title = texts::kConvertedFrom + FileNameOf(path);
        document->Author = texts::kBuiltWith;
        document->AddFrame(std::move(frame));
        document->Pack(std::nullopt);
        // When the header lists 3 images and 2 remain, {0, 1} is recorded against frame 0.
        if (const int lost = listed - document->Frames[0]->ImageCount(); lost > 0)
            document->LoadReport.SkippedImages.push_back({0, lost});
        return document;
    });
}

} // namespace quillaby
