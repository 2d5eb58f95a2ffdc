#pragma once

#include <cstdint>
#include <string>

namespace quillaby {

// The status bar's message panel. A message stays until the clear timer fires, 4000 ms after it
// was started; a message shown while the timer runs does not restart it and goes with it. The
// window's timer calls Expire; the time is whatever clock the caller keeps, in milliseconds.
class StatusMessage
{
public:
    static constexpr std::int64_t kClearAfterMs = 4000;

    void Show(const std::string& text, std::int64_t nowMs);
    // A message that stays until the next one (the browser's "Please wait" text).
    void ShowWithoutTimer(const std::string& text);
    // True when the text was cleared now.
    bool Expire(std::int64_t nowMs);

    const std::string& Text() const { return m_text; }
    bool TimerRunning() const { return m_running; }
    // When the clear timer fires; meaningful only while it runs.
    std::int64_t Deadline() const { return m_deadline; }

private:
    std::string m_text;
    bool m_running = false;
    std::int64_t m_deadline = 0;
};

} // namespace quillaby
