#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

namespace quillaby::ui {

// Step 0's frame at its own size with the hotspot's red cross; a click names the pixel under
// the pointer as the new hotspot.
class HotspotPicture : public QWidget
{
    Q_OBJECT
public:
    explicit HotspotPicture(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }
    QSize sizeHint() const override;

signals:
    // A click on the picture, in the picture's pixels.
    void clicked(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
};

} // namespace quillaby::ui
