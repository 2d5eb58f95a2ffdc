/*
 * A colour combo box whose items each store an RGB value as item data. The items are twenty fixed
 * named colours, then the named system colours converted to RGB when asked for, then one "Custom"
 * item last. SetColor selects the first item whose RGB matches, or otherwise rewrites the Custom
 * item. Color() returns the current item's data.
 */
#include "ui/widgets/color_box.h"

#include "import/color_names.h"

#include <QPainter>
#include <QPixmap>

namespace quillaby::ui {
namespace {

// The sixteen standard colours and the four extended ones, in the table's order.
constexpr TColor kNamedColors[] = {
    clBlack,
    clMaroon,
    clGreen,
    clOlive,
    clNavy,
    clPurple,
    clTeal,
    clGray,
    clSilver,
    clRed,
    clLime,
    clYellow,
    clBlue,
    clFuchsia,
    clAqua,
    clWhite,
    MakeColor(0xC0, 0xDC, 0xC0),
    MakeColor(0xA6, 0xCA, 0xF0),
    MakeColor(0xFF, 0xFB, 0xF0),
    MakeColor(0xA0, 0xA0, 0xA4),
};
constexpr int kSystemColorCount = 31;

// "clMoneyGreen" as "Money Green".
QString PrettyName(const std::string& name)
{
    QString text;
    const QString bare = QString::fromStdString(name).mid(2);
    // Drops the first two characters and puts a space before any uppercase letter that follows a
    // non-uppercase one.
    for (int i = 0; i < bare.size(); ++i) {
        if (i > 0 && bare[i].isUpper() && !bare[i - 1].isUpper())
            text += ' ';
        text += bare[i];
    }
    return text;
}

QIcon Swatch(TColor color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(QColor(RedOf(color), GreenOf(color), BlueOf(color)));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // The rectangle is 15 by 11 so its outline fits inside the 16 by 12 pixmap.
    painter.drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

} // namespace

ColorBox::ColorBox(bool systemColors, QWidget* parent) : QComboBox(parent)
{
    for (TColor color : kNamedColors) {
        addItem(Swatch(color), PrettyName(ColorToString(color)));
        setItemData(count() - 1, static_cast<uint>(color));
    }
    if (systemColors)
        for (int i = 0; i < kSystemColorCount; ++i) {
            const ColorValue value = kSystemColorFlag | static_cast<ColorValue>(i);
            const std::string name = ColorToString(value);
            if (name.rfind("cl", 0) != 0)
                continue; // an index the table has no name for
            // System colours are stored as RGB, so SetColor can match them by value.
            const TColor color = ColorToRGB(value);
            addItem(Swatch(color), PrettyName(name));
            setItemData(count() - 1, static_cast<uint>(color));
        }
    // Every item before this index is a named colour, and SetColor searches only those.
    m_customIndex = count();
    addItem(QString("Custom"));
    SetItemColor(m_customIndex, clBlack);
    connect(this, &QComboBox::activated, this,
            [this](int index) { emit ColorChosen(itemData(index).toUInt()); });
}

void ColorBox::SetItemColor(int index, TColor color)
{
    setItemIcon(index, Swatch(color));
    setItemData(index, static_cast<uint>(RgbOnly(color)));
}

void ColorBox::SetColor(TColor color)
{
    color = RgbOnly(color);
    // When two items share an RGB value, the earlier one is selected.
    for (int i = 0; i < m_customIndex; ++i)
        if (itemData(i).toUInt() == color) {
            setCurrentIndex(i);
            return;
        }
    SetItemColor(m_customIndex, color);
    setItemText(
        m_customIndex,
        QString("Custom (%1)").arg(QColor(RedOf(color), GreenOf(color), BlueOf(color)).name()));
    setCurrentIndex(m_customIndex);
}

TColor ColorBox::Color() const
{
    return currentData().toUInt();
}

} // namespace quillaby::ui
