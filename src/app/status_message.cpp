/*
 * Holds the status text and one clear deadline: Show arms it only when no timer runs,
 * ShowWithoutTimer leaves it alone, and Expire clears both once the deadline passes.
 */
#include "app/status_message.h"

namespace quillaby {

void StatusMessage::Show(const std::string& text, std::int64_t nowMs)
{
    m_text = text;
    if (!m_running) {
        m_running = true;
        m_deadline = nowMs + kClearAfterMs;
    }
}

void StatusMessage::ShowWithoutTimer(const std::string& text)
{
    m_text = text;
}

bool StatusMessage::Expire(std::int64_t nowMs)
{
    if (!m_running || nowMs < m_deadline)
        return false;
    m_running = false;
    m_text.clear();
    return true;
}

} // namespace quillaby
