#include "app/cursor_test.h"

#include "document/ani_cursor.h"
#include "platform/file_names.h"

#include <filesystem>

namespace quillaby {

void CursorTest::Toggle(DocumentSession& session, Prompts& prompts)
{
    if (!session.Loaded())
        return;
    if (m_running) {
        Stop(prompts);
        return;
    }
    Start(session, prompts);
    m_running = true;
    prompts.ShowStatus(texts::kCursorTestStarted);
}

void CursorTest::Start(DocumentSession& session, Prompts& prompts)
{
    std::error_code ec;
    m_temporaryFile =
        UnusedFileName(std::filesystem::temp_directory_path(ec).string(), "quillaby-test-", ".ani");
    // The file only carries the cursor to the reader.
    const RemoveOnExit removal{m_temporaryFile};
    session.WriteCopy(m_temporaryFile);
    prompts.Progress(0, 0);
    m_player.Clear();
    m_hotspotX = m_hotspotY = 0;
    try {
        TKAniCur cursor;
        cursor.LoadFromFile(m_temporaryFile);
        const ImageChoice image = [&session](const TKExIconCursor& frame) {
            return session.PreviewImage(frame);
        };
        m_player.Build(cursor, PreviewPlayer::Pictures::Transparent, image);
        // The pointer's hotspot is the shown image's own, not one scaled from another size.
        if (cursor.FrameCount() > 0) {
            const TKExIcon& first = *cursor.Frames[0];
            const Hotspot hotspot = first.ImageHotspot(image(first));
            m_hotspotX = hotspot.x;
            m_hotspotY = hotspot.y;
        }
    }
    catch (const std::exception&) {
        // Not readable as a cursor: the default pointer shows for the test's time.
        m_player.Clear();
    }
}

void CursorTest::Stop(Prompts& prompts)
{
    if (!m_running)
        return;
    m_running = false;
    prompts.ShowStatus(texts::kCursorTestEnded);
}

} // namespace quillaby
