#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QMenu;
class QToolButton;

namespace quillaby::ui {

// The Welcome page: what the program does and three ways to start.
class WelcomePage : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomePage(QWidget* parent = nullptr);

    // The open button's "Recently Opened" entries, newest first.
    void SetRecentFiles(const std::vector<std::string>& files);

    QToolButton* openButton() const { return m_open; }
    QToolButton* newButton() const { return m_new; }
    QToolButton* browseButton() const { return m_browse; }
    QMenu* recentMenu() const { return m_recent; }

signals:
    void openRequested();
    void newRequested();
    void browseRequested();
    void recentRequested(const QString& path);

private:
    QToolButton* m_open;
    QToolButton* m_new;
    QToolButton* m_browse;
    QMenu* m_recent;
};

} // namespace quillaby::ui
