#pragma once

#include "app/picture_fit.h"
#include "app/preview_player.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace quillaby::ui {

// The "Cursor Preview" box: the player's current picture centred on white, reduced to fit when
// larger than the box. A 16 ms timer only
// calls the model's Tick; painting happens when the step changes.
class PreviewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget* parent = nullptr);

    // New pictures (each frame's image `image` chooses) and lengths, then playing from step 0.
    void SetDocument(const TKAniCur& document, const ImageChoice& image = {});
    void Restart();
    void SetPlaying(bool on);
    bool Playing() const { return m_timer.isActive(); }
    // One timer tick, for the timer and for tests that drive it.
    void Tick();
    const PreviewPlayer& Player() const { return m_player; }
    // Where the picture goes, in device pixels of the box.
    PictureFit Fit() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdatePicture();

    PreviewPlayer m_player;
    QImage m_picture;
    int m_firstSide = 0; // the document's first size, which the screen's scale enlarges
    QTimer m_timer;
};

} // namespace quillaby::ui
