// Cursors whose frames hold several sizes, through the session: each frame keeps its own
// hotspots through saves and frame commands until the Properties page's hotspot is changed.
#include "app/document_session.h"
#include "app/frame_commands.h"

#include "support/documents.h"
#include "support/recording_prompts.h"
#include "support/temporary_folder.h"

#include <gtest/gtest.h>

namespace quillaby {
namespace {

std::vector<Hotspot> Hotspots(const TKExIconCursor& frame)
{
    std::vector<Hotspot> hotspots;
    for (int i = 0; i < frame.ImageCount(); ++i)
        hotspots.push_back(frame.ImageHotspot(i));
    return hotspots;
}

class SeveralSizesSession : public ::testing::Test
{
protected:
    // Two frames of 32 and 48 pixels, each with hotspots of its own.
    void SetUp() override
    {
        TKAniCur doc;
        doc.AddFrame(test::SizedFrame(1, {32, 48}, pf32bit, {{1, 1}, {2, 2}}));
        doc.AddFrame(test::SizedFrame(2, {32, 48}, pf32bit, {{3, 3}, {5, 5}}));
        doc.Pack(std::nullopt);
        doc.SaveToFile(Path("two.ani"));
        ASSERT_TRUE(session.OpenNamedFile(Path("two.ani")));
    }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    std::unique_ptr<TKAniCur> SavedAndRead()
    {
        session.SaveAnimatedCursor(Path("saved.ani"));
        auto back = std::make_unique<TKAniCur>();
        back->LoadFromFile(Path("saved.ani"));
        return back;
    }

    test::TemporaryFolder m_dir;
    test::RecordingPrompts prompts;
    DocumentSession session{prompts};
};

TEST_F(SeveralSizesSession, FramesKeepTheirHotspotsThroughSavesAndFrameCommands)
{
    EXPECT_TRUE(session.OpenWarnings().empty());
    auto back = SavedAndRead();
    ASSERT_EQ(back->FrameCount(), 2);
    EXPECT_EQ(test::Slurp(Path("saved.ani")), test::Slurp(Path("two.ani")));

    // Frames carry their hotspots; the Properties page shows the new first frame's.
    SwapFrames(session, 0, 1);
    EXPECT_EQ(Hotspots(*session.Document().Frames[0]), (std::vector<Hotspot>{{3, 3}, {5, 5}}));
    EXPECT_EQ(Hotspots(*session.Document().Frames[1]), (std::vector<Hotspot>{{1, 1}, {2, 2}}));
    EXPECT_EQ(session.editing.hotspotX, 3);
    back = SavedAndRead();
    EXPECT_EQ(Hotspots(*back->Frames[0]), (std::vector<Hotspot>{{3, 3}, {5, 5}}));
    session.Undo();
    EXPECT_EQ(session.editing.hotspotX, 1);
    EXPECT_EQ(Hotspots(*session.Document().Frames[0]), (std::vector<Hotspot>{{1, 1}, {2, 2}}));
}

TEST_F(SeveralSizesSession, ThePropertiesHotspotSetsEveryFrameScaledPerSize)
{
    EditingCopy typed = session.editing;
    typed.hotspotX = 4;
    typed.hotspotY = 9;
    session.EditProperties(typed);
    const auto back = SavedAndRead();
    ASSERT_EQ(back->FrameCount(), 2);
    for (const auto& frame : back->Frames)
        EXPECT_EQ(Hotspots(*frame), (std::vector<Hotspot>{{4, 9}, {6, 14}}));

    // A frame command after the change applies it as well.
    typed.hotspotX = 0;
    typed.hotspotY = 0;
    session.EditProperties(typed);
    SwapFrames(session, 0, 1);
    for (const auto& frame : session.Document().Frames)
        EXPECT_EQ(Hotspots(*frame), (std::vector<Hotspot>{{0, 0}, {0, 0}}));
}

} // namespace
} // namespace quillaby
