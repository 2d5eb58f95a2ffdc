/*
 * A list model with one row per player step, captioned with the step number and length and
 * decorated with an icon of the step's picture. Icons are cached by picture address, so steps
 * sharing a picture share one icon. Reset empties that cache and takes a new row count. data
 * returns nothing for any row the player does not currently hold.
 */
#include "ui/widgets/frame_list_model.h"

#include "app/preview_player.h"
#include "ui/image_conversion.h"

#include <QMimeData>
#include <QPixmap>

#include <cmath>

namespace quillaby::ui {

FrameListModel::FrameListModel(const PreviewPlayer& player, QObject* parent)
    : QAbstractListModel(parent), m_player(&player)
{
}

void FrameListModel::Reset(const PreviewPlayer& player)
{
    beginResetModel();
    m_player = &player;
    // Cached addresses may belong to pictures the player no longer holds, so the cache is emptied.
    m_icons.clear();
    m_rows = m_player->StepCount();
    endResetModel();
}

int FrameListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QString FrameListModel::Caption(int step, double length)
{
    // Steps count from 0 but are shown from 1, and the length is rounded: step 2 with length 9.6
    // shows "Frame 3\nLength: 10".
    return QString("Frame %1\nLength: %2").arg(step + 1).arg(std::llround(length));
}

const QIcon& FrameListModel::IconOf(int step) const
{
    const Bitmap32& picture = m_player->StepPicture(step);
    auto found = m_icons.find(&picture);
    if (found == m_icons.end())
        found = m_icons.emplace(&picture, QIcon(QPixmap::fromImage(ToQImage(picture)))).first;
    return found->second;
}

QVariant FrameListModel::data(const QModelIndex& index, int role) const
{
    // The player may hold fewer steps for a moment, between its rebuild and ours.
    if (!index.isValid() || index.row() >= m_rows || index.row() >= m_player->StepCount())
        return {};
    const int step = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return Caption(step, m_player->FrameLengths()[static_cast<std::size_t>(step)]);
    case Qt::DecorationRole:
        return IconOf(step);
    default:
        return {};
    }
}

Qt::ItemFlags FrameListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList FrameListModel::mimeTypes() const
{
    return {kMimeType};
}

QMimeData* FrameListModel::mimeData(const QModelIndexList& indexes) const
{
    // The lowest row among the dragged indexes is written as text; an empty list writes the row
    // count.
    int first = m_rows;
    for (const QModelIndex& index : indexes)
        first = std::min(first, index.row());
    auto* data = new QMimeData;
    data->setData(kMimeType, QByteArray::number(first));
    return data;
}

Qt::DropActions FrameListModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions FrameListModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

} // namespace quillaby::ui
