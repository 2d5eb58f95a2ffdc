#pragma once

#include "app/image_editor.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quillaby::ui {

// The Program Options page: the image editor and the resize question. The settings last for
// this run only; the page fills the ProgramOptions the frame commands read.
class OptionsPage : public QWidget
{
    Q_OBJECT
public:
    OptionsPage(ProgramOptions& options, QWidget* parent = nullptr);

    QRadioButton* builtInEditor() const { return m_builtIn; }
    QRadioButton* defaultEditor() const { return m_default; }
    QRadioButton* pathEditor() const { return m_path; }
    QLineEdit* editorPath() const { return m_editor; }
    QPushButton* browseButton() const { return m_browse; }
    QCheckBox* pngBox() const { return m_png; }
    QCheckBox* askBox() const { return m_ask; }

signals:
    // The return link: back to the page shown before.
    void returnRequested();

protected:
    // The settings may have changed elsewhere ("Don't ask me again" in the resize dialog).
    void showEvent(QShowEvent* event) override;

private:
    void Show();
    void Take();

    ProgramOptions& m_options;
    bool m_showing = false;
    QRadioButton* m_builtIn;
    QRadioButton* m_default;
    QRadioButton* m_path;
    QLineEdit* m_editor;
    QPushButton* m_browse;
    QCheckBox* m_png;
    QCheckBox* m_ask;
};

} // namespace quillaby::ui
