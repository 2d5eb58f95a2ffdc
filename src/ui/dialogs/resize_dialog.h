#pragma once

#include "imaging/rescale.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QRadioButton;

namespace quillaby::ui {

// "Resize Image": how a picture whose size differs from the frames' is fitted, and whether to
// ask again. The first choice is selected at every opening; nothing here is remembered.
class ResizeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ResizeDialog(QWidget* parent = nullptr);

    // The text with the picture's and the frame's width and height.
    void SetSizes(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight);
    ResizeOption Option() const;
    bool DontAskAgain() const;

    QLabel* text() const { return m_text; }
    QRadioButton* choice(ResizeOption option) const { return m_choices[static_cast<int>(option)]; }
    QCheckBox* dontAskAgainBox() const { return m_dontAsk; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_text;
    QRadioButton* m_choices[3];
    QCheckBox* m_dontAsk;
};

} // namespace quillaby::ui
