#pragma once

#include <QAbstractListModel>
#include <QIcon>

#include <unordered_map>

namespace quillaby {
class Bitmap32;
class PreviewPlayer;
} // namespace quillaby

namespace quillaby::ui {

// One row per animation step over the player's prepared pictures and lengths. Nothing is
// decoded or copied when the document changes: a reset only takes the new step count, and a
// picture becomes an icon the first time a row showing it is painted, once per distinct frame.
class FrameListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr const char* kMimeType = "application/x-quillaby-frame-step";

    explicit FrameListModel(const PreviewPlayer& player, QObject* parent = nullptr);

    // The player (this one or another) has new pictures: every row is made anew.
    void Reset(const PreviewPlayer& player);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

    // "Frame 3\nLength: 10": the caption's line break as the list draws it.
    static QString Caption(int step, double length);

private:
    const QIcon& IconOf(int step) const;

    const PreviewPlayer* m_player;
    int m_rows = 0;
    mutable std::unordered_map<const Bitmap32*, QIcon> m_icons;
};

} // namespace quillaby::ui
