#pragma once

#include <QImage>
#include <QWidget>

namespace quillaby::ui {

// The loupe: a small square of the screen around the pointer, enlarged by the zoom level with
// nearest-neighbour sampling, a cross marking the pixel under the pointer.
class Magnifier : public QWidget
{
    Q_OBJECT
public:
    explicit Magnifier(QWidget* parent = nullptr);

    void SetZoom(int zoom);
    int Zoom() const { return m_zoom; }
    // How much of the screen the loupe shows at its zoom: the picture SetPicture expects.
    QSize SourceSize() const;
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_zoom = 2;
    QImage m_picture;
};

} // namespace quillaby::ui
