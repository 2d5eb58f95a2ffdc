#pragma once

#include <QDialog>

class QLabel;

namespace quillaby::ui {

// "About Quillaby 2": the banner, the version and who makes the program. Shown modally and
// freed afterwards.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    // `homePage`: the maker's address shown as the contact.
    explicit AboutBox(const QString& homePage, QWidget* parent = nullptr);

    QLabel* versionText() const { return m_version; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_version;
};

} // namespace quillaby::ui
