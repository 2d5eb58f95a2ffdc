/*
 * Builds the Resize Image dialog: a rich-text message filled by SetSizes, three radio choices in
 * one exclusive button group, a "don't ask" box and OK, Cancel and Help buttons. The caller sets
 * the sizes, runs the dialog, then reads Option and DontAskAgain. F1 and the Help button both open
 * the import help topic.
 */
#include "ui/dialogs/resize_dialog.h"

#include "ui/dialogs/help_viewer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quillaby::ui {

namespace {

// Index i stands for ResizeOption value i, both in Option and in choice(), so reordering these
// labels changes what each button means.
const char* const kChoices[] = {"Resize image to fit the new size", "Center image in the frame",
                                "Crop image"};

} // namespace

ResizeDialog::ResizeDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Resize Image");
    setAccessibleName("Resize Image");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    SetHelpTopic(this, kImportTopic);

    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel;
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::RichText);
    layout->addWidget(m_text);

    auto* group = new QGroupBox("Resize Options:");
    auto* groupLayout = new QVBoxLayout(group);
    // The group's ids 0..2 match the array index. Since a QButtonGroup is exclusive by default,
    // exactly one choice stays checked once the first is set below.
    auto* buttons = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_choices[i] = new QRadioButton(kChoices[i]);
        m_choices[i]->setAccessibleName(kChoices[i]);
        buttons->addButton(m_choices[i], i);
        groupLayout->addWidget(m_choices[i]);
    }
    // Checked at each construction, so every new dialog opens on the first choice whatever was
    // picked last time.
    m_choices[0]->setChecked(true);
    layout->addWidget(group);

    m_dontAsk = new QCheckBox("Don't ask me again");
    m_dontAsk->setAccessibleName("Don't ask me again");
    layout->addWidget(m_dontAsk);
    layout->addStretch();

    auto* box = new QDialogButtonBox;
    QPushButton* ok = box->addButton("&OK", QDialogButtonBox::AcceptRole);
    box->addButton("&Cancel", QDialogButtonBox::RejectRole)->setAccessibleName("Cancel");
    box->addButton("&Help", QDialogButtonBox::HelpRole)->setAccessibleName("Help");
    ok->setAccessibleName("OK");
    ok->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(box, &QDialogButtonBox::helpRequested, this,
            [this] { ShowHelpTopic(this, kImportTopic); });
    layout->addWidget(box);
    setFixedSize(446, 259);
}

void ResizeDialog::SetSizes(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight)
{
    // Rich text makes the <B> tags render bold. For example, SetSizes(48, 40, 32, 32) reads 48x40
    // against a cursor size of 32x32.
    m_text->setText(QString("The selected part of the image (dimensions: <B>%1</B>x<B>%2</B>) "
                            "does not fit the <B>current cursor size</B> (<B>%3</B>x<B>%4</B>). "
                            "Please select what Quillaby should do:")
                        .arg(pictureWidth)
                        .arg(pictureHeight)
                        .arg(frameWidth)
                        .arg(frameHeight));
}

void ResizeDialog::keyPressEvent(QKeyEvent* event)
{
    // F1 is taken before the base class, so it opens help instead of reaching QDialog. Other keys,
    // Esc included, get the default handling.
    if (event->key() == Qt::Key_F1) {
        ShowHelpTopic(this, kImportTopic);
        return;
    }
    QDialog::keyPressEvent(event);
}

ResizeOption ResizeDialog::Option() const
{
    // Returns the checked button's index as a ResizeOption. The Stretch fallback is reached only
    // when no button is checked, which the exclusive group prevents after construction.
    for (int i = 0; i < 3; ++i)
        if (m_choices[i]->isChecked())
            return static_cast<ResizeOption>(i);
    return ResizeOption::Stretch;
}

bool ResizeDialog::DontAskAgain() const
{
    return m_dontAsk->isChecked();
}

} // namespace quillaby::ui
