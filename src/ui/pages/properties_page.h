#pragma once

#include "app/document_session.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quillaby::ui {

class HotspotPicture;

// The Properties page: title, author, colour format, size, hotspot and timing of the current
// document. The edits are the session's editing copy, which the next commit or save writes.
class PropertiesPage : public QWidget
{
    Q_OBJECT
public:
    explicit PropertiesPage(DocumentSession& session, QWidget* parent = nullptr);

    // Fills every control from the document and the editing copy.
    void Fill();
    // The hotspot mark alone, after an edit of the hotspot.
    void RedrawHotspot();

    QLineEdit* titleEdit() const { return m_title; }
    QLineEdit* authorEdit() const { return m_author; }
    QSpinBox* hotspotX() const { return m_x; }
    QSpinBox* hotspotY() const { return m_y; }
    QLabel* colorText() const { return m_color; }
    QLabel* dimensionsText() const { return m_dimensions; }
    QLabel* infoText() const { return m_info; }
    HotspotPicture* picture() const { return m_picture; }
    QPushButton* changeButton() const { return m_change; }
    QPushButton* resizeButton() const { return m_resize; }
    QPushButton* testButton() const { return m_test; }
    QLabel* sizesText() const { return m_sizes; }
    QComboBox* sizeChooser() const { return m_chooser; }
    QPushButton* addSizeButton() const { return m_addSize; }
    QPushButton* removeSizeButton() const { return m_removeSize; }

signals:
    void changeColorsRequested();
    void resizeRequested();
    void testCursorRequested();
    // The chooser's entry the user picked, counted from 0 in the document's sizes.
    void sizeChosen(int index);
    void addSizeRequested();
    void removeSizeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Field
    {
        Title,
        Author,
        Hotspot
    };
    void TakeEdits(Field field);
    void RedrawPicture();
    void FillSizes();

    DocumentSession& m_session;
    QLineEdit* m_title;
    QLineEdit* m_author;
    QLabel* m_color;
    QLabel* m_dimensions;
    QSpinBox* m_x;
    QSpinBox* m_y;
    HotspotPicture* m_picture;
    QLabel* m_info;
    QPushButton* m_change;
    QPushButton* m_resize;
    QPushButton* m_test;
    QLabel* m_sizes;
    QComboBox* m_chooser;
    QPushButton* m_addSize;
    QPushButton* m_removeSize;
    bool m_filling = false;
};

} // namespace quillaby::ui
