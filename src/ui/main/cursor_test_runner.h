#pragma once

#include "app/cursor_test.h"

#include <QObject>
#include <QTimer>

namespace quillaby::ui {

// The cursor test on screen: an override pointer over every window of the program whose picture
// and hotspot follow the model's player (Qt has no animated cursor), ended by the 30-second timer.
class CursorTestRunner : public QObject
{
    Q_OBJECT
public:
    CursorTestRunner(DocumentSession& session, Prompts& prompts, QObject* parent = nullptr);
    ~CursorTestRunner() override;

    // F5, the side-bar item and the page's button.
    void Toggle();
    // What the 30-second timer does when it fires.
    void TimeOut();
    // One tick of the pointer's animation (the 16 ms timer's work).
    void Tick();

    bool Running() const { return m_test.Running(); }
    const CursorTest& test() const { return m_test; }
    QTimer& durationTimer() { return m_duration; }
    QTimer& tickTimer() { return m_tick; }

private:
    void ShowPicture(bool replace);
    void End();

    DocumentSession& m_session;
    Prompts& m_prompts;
    CursorTest m_test;
    QTimer m_duration;
    QTimer m_tick;
    bool m_overriding = false;
};

} // namespace quillaby::ui
