// Frames of several images (one per size): every image is kept in file order with its own form,
// bytes and hotspot, written back as it came, and compared whole when frames are merged.
#include "byte_fixtures.h"

#include "document/ani_cursor.h"
#include "document/saved_document.h"
#include "platform/png_codec.h"
#include "platform/stream.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

using namespace fixtures;

// A cursor file of three sizes: 32 as a 4-bit bitmap, 48 as a 32-bit bitmap, 64 as a PNG.
Bytes ThreeSizes(int seed, Hotspot h32, Hotspot h48, Hotspot h64, int pngSeed = -1)
{
    if (pngSeed < 0)
        pngSeed = seed;
    const auto index = [seed](int x, int y) {
        return static_cast<std::uint32_t>(x + y + seed) % 16;
    };
    const auto argb = [seed](int x, int y) {
        return 0xFF000000u | static_cast<std::uint32_t>((x * 5 + seed) << 16 | y * 5);
    };
    Bitmap32 png(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            png.SetPixel(x, y, MakeColor32(x * 4, y * 4, pngSeed, x < 8 ? 0 : 200));
    return IconFile(2, {{32, 32, 16, h32.x, h32.y, Dib(32, 32, 4, index)},
                        {48, 48, 0, h48.x, h48.y, Dib(48, 48, 32, argb)},
                        {64, 64, 0, h64.x, h64.y, EncodePngRgba(png)}});
}

std::unique_ptr<TKAniCur> Read(const Bytes& file)
{
    auto doc = std::make_unique<TKAniCur>();
    ByteBlockStream in(std::make_shared<const Bytes>(file));
    doc->LoadFromStream(in);
    return doc;
}

std::unique_ptr<TKAniCur> SavedAndRead(const TKAniCur& doc, std::optional<Hotspot> hotspot)
{
    MemoryStream out;
    BuildSavedDocument(doc, doc.Title, doc.Author, hotspot)->SaveToStream(out);
    return Read(out.TakeBytes());
}

std::vector<Hotspot> Hotspots(const TKExIconCursor& frame)
{
    std::vector<Hotspot> hotspots;
    for (int i = 0; i < frame.ImageCount(); ++i)
        hotspots.push_back(frame.ImageHotspot(i));
    return hotspots;
}

TEST(SeveralSizes, EveryImageIsKeptInFileOrderAndWrittenBackAsItCame)
{
    const Bytes first = ThreeSizes(0, {1, 2}, {3, 4}, {5, 6});
    const Bytes second = ThreeSizes(7, {7, 8}, {9, 10}, {11, 12});
    const auto doc = Read(Ani({Anih(2, 2), List("fram", Join({Icon(first), Icon(second)}))}));
    ASSERT_EQ(doc->FrameCount(), 2);
    const TKExIcon& frame = *doc->Frames[0];
    ASSERT_EQ(frame.ImageCount(), 3);
    EXPECT_EQ(frame.SizeOf(0), (ImageSize{32, 32}));
    EXPECT_EQ(frame.SizeOf(1), (ImageSize{48, 48}));
    EXPECT_EQ(frame.SizeOf(2), (ImageSize{64, 64}));
    EXPECT_EQ(frame.Images()[0]->PixelFormat, pf4bit);
    EXPECT_EQ(frame.Images()[1]->PixelFormat, pf32bit);
    EXPECT_TRUE(frame.Images()[2]->IsPng);
    EXPECT_EQ(Hotspots(*doc->Frames[1]), (std::vector<Hotspot>{{7, 8}, {9, 10}, {11, 12}}));
    EXPECT_EQ(doc->Sizes(), (std::vector<ImageSize>{{32, 32}, {48, 48}, {64, 64}}));

    // Saved without a new hotspot, each frame is the bytes it was read from, PNG included.
    const auto back = SavedAndRead(*doc, std::nullopt);
    ASSERT_EQ(back->FrameCount(), 2);
    EXPECT_EQ(back->Frames[0]->Encode(), first);
    EXPECT_EQ(back->Frames[1]->Encode(), second);
}

TEST(SeveralSizes, PackMergesOnlyFramesEqualInEveryImageAndHotspot)
{
    const Bytes a = ThreeSizes(0, {1, 2}, {3, 4}, {5, 6});
    const Bytes otherHotspot = ThreeSizes(0, {1, 2}, {3, 4}, {5, 7});
    const Bytes otherPng = ThreeSizes(0, {1, 2}, {3, 4}, {5, 6}, 9);
    const auto doc = Read(Ani(
        {Anih(4, 4), List("fram", Join({Icon(a), Icon(otherHotspot), Icon(otherPng), Icon(a)}))}));
    const auto back = SavedAndRead(*doc, std::nullopt);
    EXPECT_EQ(back->FrameCount(), 3);
    EXPECT_EQ(back->Sequence, (std::vector<std::uint32_t>{0, 1, 2, 0}));
    EXPECT_EQ(back->StepFrame(1).ImageHotspot(2), (Hotspot{5, 7}));
}

TEST(SeveralSizes, AGivenHotspotSetsEveryImageOfEveryFrameScaledToItsSize)
{
    // The pixel whose centre is nearest the hotspot pixel's, the upper-left of two as near;
    // kept inside the image.
    const struct
    {
        Hotspot hotspot;
        ImageSize from, to;
        Hotspot expected;
    } cases[] = {
        {{0, 0}, {32, 32}, {64, 64}, {0, 0}},   {{5, 6}, {32, 32}, {48, 48}, {8, 9}},
        {{5, 6}, {32, 32}, {64, 64}, {10, 12}}, {{31, 31}, {32, 32}, {64, 64}, {62, 62}},
        {{5, 6}, {48, 48}, {32, 32}, {3, 4}},   {{63, 1}, {64, 64}, {32, 32}, {31, 0}},
        {{40, 3}, {32, 32}, {16, 8}, {15, 0}}, // outside the image: kept inside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.hotspot.x << "," << c.hotspot.y << " to " << c.to.width);
        EXPECT_EQ(ScaledHotspot(c.hotspot, c.from, c.to), c.expected);
    }

    const auto doc = Read(
        Ani({Anih(2, 2), List("fram", Join({Icon(ThreeSizes(0, {1, 2}, {3, 4}, {5, 6})),
                                            Icon(ThreeSizes(3, {7, 8}, {9, 10}, {11, 12}))}))}));
    const auto back = SavedAndRead(*doc, Hotspot{5, 6});
    ASSERT_EQ(back->FrameCount(), 2);
    for (const auto& frame : back->Frames)
        EXPECT_EQ(Hotspots(*frame), (std::vector<Hotspot>{{5, 6}, {8, 9}, {10, 12}}));
}

// Stamping a hotspot copies the records of a frame's later images: the steps of a long
// sequence over one several-size frame must still save as one frame, as copies of it do.
TEST(SeveralSizes, StepsSharingAFrameTakeAGivenHotspotAlike)
{
    const Bytes a = ThreeSizes(0, {1, 2}, {3, 4}, {5, 6});
    const Bytes b = ThreeSizes(3, {1, 2}, {3, 4}, {5, 6});
    constexpr std::uint32_t kSteps = 300;
    Bytes sequence, icons;
    for (std::uint32_t step = 0; step < kSteps; ++step) {
        const Bytes number = U32s({step == 7 ? 1u : 0u});
        sequence.insert(sequence.end(), number.begin(), number.end());
        const Bytes icon = Icon(step == 7 ? b : a);
        icons.insert(icons.end(), icon.begin(), icon.end());
    }
    const auto shared = Read(Ani(
        {Anih(2, kSteps, 10, 3), Chunk("seq ", sequence), List("fram", Join({Icon(a), Icon(b)}))}));
    const auto copies = Read(Ani({Anih(kSteps, kSteps), List("fram", icons)}));
    const auto sharedSaved = BuildSavedDocument(*shared, "", "", Hotspot{5, 6});
    const auto copiesSaved = BuildSavedDocument(*copies, "", "", Hotspot{5, 6});
    EXPECT_EQ(sharedSaved->FrameCount(), 2);
    EXPECT_EQ(Hotspots(*sharedSaved->Frames[0]), (std::vector<Hotspot>{{5, 6}, {8, 9}, {10, 12}}));
    MemoryStream sharedBytes, copiesBytes;
    sharedSaved->SaveToStream(sharedBytes);
    copiesSaved->SaveToStream(copiesBytes);
    EXPECT_EQ(sharedBytes.TakeBytes(), copiesBytes.TakeBytes());
}

TEST(SeveralSizes, FramesMayHoldDifferentSetsOfSizes)
{
    // The document's sizes are every size met, in the order first met; a frame without a size
    // shows its nearest image, the larger of two as near.
    const Bytes three = ThreeSizes(0, {1, 2}, {3, 4}, {5, 6});
    const Bytes twoReversed =
        IconFile(2, {{64, 64, 0, 2, 2, Dib(64, 64, 24)}, {16, 16, 0, 1, 1, Dib(16, 16, 8)}});
    const Bytes one = CursorFile(SmallPicture(), 32, 32, 0, 0);
    const auto doc =
        Read(Ani({Anih(3, 3), List("fram", Join({Icon(twoReversed), Icon(one), Icon(three)}))}));
    EXPECT_EQ(doc->Sizes(), (std::vector<ImageSize>{{64, 64}, {16, 16}, {32, 32}, {48, 48}}));
    const TKExIcon& two = *doc->Frames[0];
    EXPECT_EQ(two.NearestImage({40, 40}), 0); // 24 from 64, 24 from 16: the larger
    EXPECT_EQ(two.NearestImage({32, 32}), 1);
    EXPECT_EQ(two.NearestImage({256, 256}), 0);
    EXPECT_EQ(two.FindImage({48, 48}), -1);
    EXPECT_EQ(two.ImageHotspot(1), (Hotspot{1, 1}));

    const auto back = SavedAndRead(*doc, std::nullopt);
    ASSERT_EQ(back->FrameCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back->Frames[i]->Encode(), doc->Frames[i]->Encode()) << i;
}

TEST(SeveralSizes, ALaterImageThatCannotBeReadIsLeftOutAndCounted)
{
    Bytes broken = Dib(48, 48, 32);
    Patch32(broken, 0, 41); // no bitmap header
    const Bytes frame = IconFile(2, {{32, 32, 16, 1, 2, SmallPicture()},
                                     {48, 48, 0, 3, 4, broken},
                                     {16, 16, 0, 5, 6, Dib(16, 16, 1)}});
    const auto doc = Read(Ani({Anih(2, 2), List("fram", Join({Icon(frame), Icon(frame)}))}));
    ASSERT_EQ(doc->FrameCount(), 2);
    EXPECT_EQ(Hotspots(*doc->Frames[0]), (std::vector<Hotspot>{{1, 2}, {5, 6}}));
    EXPECT_EQ(doc->LoadReport.SkippedImages, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
    EXPECT_TRUE(doc->LoadReport.ErrorFrames.empty());

    // Entries over another's bytes are no images of a real frame.
    Bytes overlapping = IconFile(2, {{32, 32, 16, 1, 2, SmallPicture()},
                                     {16, 16, 0, 5, 6, Dib(16, 16, 1)},
                                     {16, 16, 0, 7, 8, Dib(16, 16, 1)}});
    Patch32(overlapping, 6 + 16 * 2 + 12, Get32(overlapping, 6 + 16 + 12));
    const auto shared = Read(Ani({Anih(1, 1), List("fram", Icon(overlapping))}));
    EXPECT_EQ(Hotspots(*shared->Frames[0]), (std::vector<Hotspot>{{1, 2}, {5, 6}}));
    EXPECT_EQ(shared->LoadReport.SkippedImages, (std::vector<std::pair<int, int>>{{0, 1}}));

    // The first image still decides whether the frame can be used at all.
    const Bytes firstBroken =
        IconFile(2, {{48, 48, 0, 3, 4, broken}, {32, 32, 16, 1, 2, SmallPicture()}});
    const auto bad = Read(Ani({Anih(1, 1), List("fram", Icon(firstBroken))}));
    EXPECT_EQ(bad->LoadReport.ErrorFrames, std::vector<int>{0});
    EXPECT_EQ(bad->Frames[0]->ImageCount(), 1);
}

} // namespace
} // namespace quillaby
