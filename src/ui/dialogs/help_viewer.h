#pragma once

#include <QWidget>

class QListWidget;
class QUrl;
class QTextBrowser;
class QToolButton;

namespace quillaby::ui {

// Every window, page or control with its own help page carries the topic number (1003..1020) in
// this property; F1 and the "&Help" buttons look it up on the focused widget and its parents.
inline constexpr const char* kHelpTopicProperty = "helpTopic";

// The help's pages by subject.
enum HelpTopic
{
    kBrowserTopic = 1003,
    kColorsTopic = 1004,
    kResizeTopic = 1005,
    kOpeningTopic = 1006,
    kSavingTopic = 1007,
    kEditFrameTopic = 1008,
    kFramesTopic = 1009,
    kExportTopic = 1010,
    kExportFormatsTopic = 1011,
    kStartingTopic = 1012,
    kPreviewTopic = 1013,
    kImportTopic = 1014,
    kHowToUseTopic = 1015,
    kKeyboardTopic = 1016,
    kCommandLineTopic = 1017,
    kWebTopic = 1018,
    kPropertiesTopic = 1019,
    kOptionsTopic = 1020,
    kThemesTopic = 1021
};

void SetHelpTopic(QWidget* widget, int topic);
// The topic of `widget` or of its nearest parent that has one; 0 when none has.
int HelpTopicOf(const QWidget* widget);
// Shows the help window on `topic`.
void ShowHelpTopic(QWidget* parent, int topic);

// The page of a topic among the program's resources ("qrc:/help/1015.html"); empty for a number
// the help does not know.
QString HelpPageOf(int topic);

// The help window: a contents list beside the page, with back and forward. One window serves the
// whole run; every request reuses it.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    // The window, made on first use; null before.
    static HelpWindow* Instance(bool create = true);

    void ShowTopic(int topic);
    // A modal dialog blocks every window outside it, so while one is open the help window lives
    // in it (null: on its own again). Closing the dialog gives the window back, still open.
    void Attach(QWidget* owner);
    int CurrentTopic() const;
    QString CurrentTitle() const;

    QTextBrowser* browser() const { return m_browser; }
    QListWidget* contents() const { return m_contents; }

private:
    HelpWindow();
    void Detach();
    void FollowPage(const QUrl& page);

    QListWidget* m_contents;
    QTextBrowser* m_browser;
    QToolButton* m_back;
    QToolButton* m_forward;
};

} // namespace quillaby::ui
