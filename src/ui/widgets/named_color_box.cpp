/*
 * Offers fixed named colours in a combo box, plus a hex-named entry for any other colour and a
 * Custom... entry that opens the colour dialog. Each colour entry carries its colour as item data,
 * while Custom... carries none, which is how Chosen tells it apart. SetColor selects or creates
 * the matching entry and emits colorChanged only on a real change.
 */
#include "ui/widgets/named_color_box.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace quillaby::ui {

namespace {

struct Named
{
    const char* name;
    TColor color;
};

const Named kColors[] = {
    {"Black", clBlack},
    {"Maroon", clMaroon},
    {"Green", clGreen},
    {"Olive", clOlive},
    {"Navy", clNavy},
    {"Purple", clPurple},
    {"Teal", clTeal},
    {"Gray", clGray},
    {"Silver", clSilver},
    {"Red", clRed},
    {"Lime", clLime},
    {"Yellow", clYellow},
    {"Blue", clBlue},
    {"Fuchsia", clFuchsia},
    {"Aqua", clAqua},
    {"White", clWhite},
    {"Money Green", MakeColor(192, 220, 192)},
    {"Sky Blue", MakeColor(166, 202, 240)},
    {"Cream", MakeColor(255, 251, 240)},
    {"Medium Gray", MakeColor(160, 160, 164)},
};

QIcon Swatch(TColor color)
{
    // A 16 by 12 swatch with a one-pixel black border inside its edge.
    QPixmap pixmap(16, 12);
    pixmap.fill(ToQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

QString HexName(TColor color)
{
    // Two zero-padded hex digits per channel, in upper case: red 255, green 8, blue 0 gives
    // #FF0800.
    return QString("#%1%2%3")
        .arg(RedOf(color), 2, 16, QChar('0'))
        .arg(GreenOf(color), 2, 16, QChar('0'))
        .arg(BlueOf(color), 2, 16, QChar('0'))
        .toUpper();
}

} // namespace

QColor ToQColor(TColor color)
{
    return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

TColor FromQColor(const QColor& color)
{
    return MakeColor(color.red(), color.green(), color.blue());
}

NamedColorBox::NamedColorBox(const QString& name, QWidget* parent) : QComboBox(parent)
{
    setAccessibleName(name);
    for (const Named& entry : kColors)
        addItem(Swatch(entry.color), entry.name, static_cast<uint>(entry.color));
    addItem("Custom...");
    SetColor(clFuchsia);
    // activated fires for choices the user makes, not for setCurrentIndex, so SetColor's own index
    // changes do not come back here.
    connect(this, &QComboBox::activated, this, &NamedColorBox::Chosen);
}

void NamedColorBox::SetColor(TColor color)
{
    color = RgbOnly(color);
    m_setting = true;
    int found = -1;
    for (int i = 0; i < count(); ++i)
        if (itemData(i).isValid() && itemData(i).toUInt() == color && i != m_customIndex)
            found = i;
    if (found < 0) {
        // The custom entry is made once, just before Custom..., and reused for every later unnamed
        // colour.
        if (m_customIndex < 0) {
            m_customIndex = count() - 1; // before "Custom..."
            insertItem(m_customIndex, QString());
        }
        setItemIcon(m_customIndex, Swatch(color));
        setItemText(m_customIndex, HexName(color));
        setItemData(m_customIndex, static_cast<uint>(color));
        found = m_customIndex;
    }
    setCurrentIndex(found);
    m_setting = false;
    const bool changed = color != m_color;
    m_color = color;
    if (changed)
        emit colorChanged(color);
}

void NamedColorBox::Chosen(int index)
{
    // m_setting blocks calls made while SetColor is changing the index.
    if (m_setting)
        return;
    // Only Custom... has no item data. A cancelled dialog returns an invalid colour, and the
    // current one is kept.
    if (!itemData(index).isValid()) {
        const QColor picked = QColorDialog::getColor(
            ToQColor(m_color), this, dialogTitle.isEmpty() ? accessibleName() : dialogTitle);
        SetColor(picked.isValid() ? FromQColor(picked) : m_color);
        // A cancelled dialog shows the previous colour again.
        SetColor(m_color);
        return;
    }
    SetColor(static_cast<TColor>(itemData(index).toUInt()));
}

} // namespace quillaby::ui
