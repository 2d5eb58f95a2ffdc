/*
 * Gives the program's Prompts interface its Qt form: file and folder dialogs, message boxes, a
 * text input box, clipboard pictures, and the frame tool dialogs. Every dialog is parented to
 * m_parent. After Detach, the status and progress callbacks do nothing and later dialogs have no
 * parent. The add-frames dialog is created once on first use and reused; import and edit-frame
 * dialogs are built fresh on each call. Filters arrive as "name|patterns|..." pairs and are turned
 * into Qt's form by QtFilter.
 */
#include "ui/qt_prompts.h"

#include "app/frame_drawing.h"
#include "app/image_editor.h"
#include "import/import_model.h"
#include "ui/dialogs/pixel_editor_dialog.h"
#include "ui/dialogs/resize_dialog.h"
#include "ui/image_conversion.h"
#include "ui/tool/add_frames_tab.h"
#include "ui/tool/edit_frame_tab.h"
#include "ui/tool/frame_tool_dialog.h"
#include "ui/tool/import_picture_tab.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace quillaby::ui {

namespace {
QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

const QString kPngMime = QStringLiteral("image/png");
} // namespace

// Example: "Cursors (*.cur)|*.cur;*.ani" splits into a name and its patterns; the name's own "
// (*.cur)" is cut at the space-parenthesis, the semicolons become spaces, and the result is
// "Cursors (*.cur *.ani)". Pairs are joined with ";;". A trailing name with no pattern part is
// dropped, and a name that begins with " (" is kept whole because the search must find it past
// position 0.
QString QtFilter(const std::string& filter)
{
    const QStringList parts = Q(filter).split('|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        const int paren = name.indexOf(" (");
        if (paren > 0)
            name = name.left(paren);
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        entries << name + " (" + patterns + ")";
    }
    return entries.join(";;");
}

std::optional<std::string> QtPrompts::ChooseFileToOpen(const std::string& initialName)
{
    // The pattern the open command keeps as its file name is no file to start with.
    const QString start = initialName.find('*') == std::string::npos ? Q(initialName) : QString();
    const QString path = QFileDialog::getOpenFileName(m_parent, texts::kOpenDialogTitle, start,
                                                      QtFilter(texts::kOpenFilter));
    // Qt returns an empty path when the dialog is cancelled.
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

QtPrompts::~QtPrompts() = default;

// Clearing the callbacks makes ShowStatus and Progress do nothing, and clearing m_shared makes the
// next SharedToolDialog build a new dialog.
void QtPrompts::Detach()
{
    onStatus = nullptr;
    onProgress = nullptr;
    m_shared = nullptr;
    m_parent = nullptr;
}

void QtPrompts::Attach(Preferences* preferences)
{
    m_preferences = preferences;
}

// The dialog is created on first use with the preferences and parent in place at that moment, and
// is reused afterwards.
FrameToolDialog& QtPrompts::SharedToolDialog()
{
    if (!m_shared)
        m_shared = new FrameToolDialog(m_preferences, m_parent);
    return *m_shared;
}

// Returns true only when the dialog ends with kToolOk. A caption replaces the window title only
// when one is given.
bool QtPrompts::RunImportDialog(ImportModel& model)
{
    FrameToolDialog dialog(m_preferences, m_parent);
    if (!model.caption.empty())
        dialog.setWindowTitle(Q(model.caption));
    dialog.ShowTab(kImportPictureTab);
    dialog.importTab()->SetModel(&model);
    return dialog.Run() == kToolOk;
}

std::optional<ResizeAnswer> QtPrompts::AskResizeMethod(int pictureWidth, int pictureHeight,
                                                       int frameWidth, int frameHeight)
{
    ResizeDialog dialog(m_parent);
    dialog.SetSizes(pictureWidth, pictureHeight, frameWidth, frameHeight);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ResizeAnswer{dialog.Option(), dialog.DontAskAgain()};
}

// Because the dialog is shared, its tab is refilled with the step count before every run. A result
// other than kToolOk gives nullopt.
std::optional<AddFramesChoice> QtPrompts::AskAddFrames(int stepCount)
{
    FrameToolDialog& dialog = SharedToolDialog();
    dialog.setWindowTitle("Add frame");
    dialog.ShowTab(kAddFramesTab);
    dialog.addFramesTab()->Fill(stepCount);
    if (dialog.Run() != kToolOk)
        return std::nullopt;
    return dialog.addFramesTab()->Choice();
}

// The tab holds the editor and view only while the dialog runs; they are cleared afterwards so
// that no pointers to the caller's objects outlive the call. drawOnOpen stays set only when the
// user moved to the next or previous frame.
EditFrameResult QtPrompts::RunEditFrame(FrameEditor& editor, const EditFrameView& view)
{
    FrameToolDialog dialog(m_preferences, m_parent);
    dialog.setWindowTitle(Q(view.caption));
    dialog.ShowTab(kEditFrameTab);
    dialog.editFrameTab()->SetEditor(&editor, this, &view);
    const int result = dialog.Run();
    dialog.editFrameTab()->SetEditor(nullptr, nullptr, nullptr);
    if (result != kToolNext && result != kToolPrevious)
        editor.drawOnOpen = false;
    return EditFrameResultOf(result);
}

EditFrameResult QtPrompts::RunDrawFrame(DrawFrameRequest& request)
{
    PixelEditorDialog dialog(request, *this, request.options, m_parent);
    return EditFrameResultOf(dialog.exec());
}

void QtPrompts::ShowError(const std::string& message)
{
    QMessageBox::critical(m_parent, QApplication::applicationName(), Q(message));
}

// A warning beeps even when no status callback is set.
void QtPrompts::ShowStatus(const std::string& text, bool warning)
{
    if (warning)
        QApplication::beep();
    if (onStatus)
        onStatus(text, warning);
}

void QtPrompts::Progress(int done, int total)
{
    if (onProgress)
        onProgress(done, total);
}

// The yes button is the default, and any other answer, including closing the box, counts as false.
bool QtPrompts::Confirm(const std::string& text, ConfirmButtons buttons)
{
    const auto yes = buttons == ConfirmButtons::YesNo ? QMessageBox::Yes : QMessageBox::Ok;
    const auto no = buttons == ConfirmButtons::YesNo ? QMessageBox::No : QMessageBox::Cancel;
    return QMessageBox::question(m_parent, QApplication::applicationName(), Q(text), yes | no,
                                 yes) == yes;
}

void QtPrompts::ShowMessage(const std::string& text, MessageKind kind)
{
    const QString title = QApplication::applicationName();
    switch (kind) {
    case MessageKind::Error:
        QMessageBox::critical(m_parent, title, Q(text));
        break;
    case MessageKind::Warning:
        QMessageBox::warning(m_parent, title, Q(text));
        break;
    case MessageKind::Information:
        QMessageBox::information(m_parent, title, Q(text));
        break;
    }
}

// A missing mime object, or a PNG that fails to decode with no plain image beside it, gives
// nullopt.
std::optional<Bitmap32> QtPrompts::ClipboardPicture()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return std::nullopt;
    // The PNG first: the plain image beside it may have lost the alpha.
    if (data->hasFormat(kPngMime)) {
        QImage png;
        if (png.loadFromData(data->data(kPngMime), "PNG"))
            return FromQImage(png);
    }
    if (!data->hasImage())
        return std::nullopt;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return std::nullopt;
    return FromQImage(image);
}

// The clipboard gets two forms: a PNG of the picture with its alpha, and the flat picture as an
// RGB32 image for programs that read only plain images. The clipboard takes ownership of the mime
// data.
void QtPrompts::SetClipboardPicture(const Bitmap32& picture, const Bitmap32& flat)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ToQImage(picture).save(&buffer, "PNG");
    auto* data = new QMimeData;
    data->setData(kPngMime, png);
    data->setImageData(ToQImage(flat).convertToFormat(QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(data);
}

void QtPrompts::OpenWithDefaultApplication(const std::string& path)
{
    // When Qt cannot open the file, the base Prompts implementation is tried.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path))))
        Prompts::OpenWithDefaultApplication(path);
}

// A cancelled dialog gives an empty list; a single-file request gives at most one path.
std::vector<std::string> QtPrompts::ChooseFiles(const FileDialogRequest& request)
{
    std::vector<std::string> chosen;
    if (request.multiple) {
        for (const QString& path : QFileDialog::getOpenFileNames(m_parent, Q(request.title), {},
                                                                 QtFilter(request.filter)))
            chosen.push_back(path.toStdString());
    } else {
        const QString path =
            QFileDialog::getOpenFileName(m_parent, Q(request.title), {}, QtFilter(request.filter));
        if (!path.isEmpty())
            chosen.push_back(path.toStdString());
    }
    return chosen;
}

std::optional<std::string> QtPrompts::ChooseFileToSave(const FileDialogRequest& request)
{
    // Qt's save dialog asks before overwriting, after it added the default suffix.
    QFileDialog dialog(m_parent, Q(request.title), Q(request.initialName));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QtFilter(request.filter));
    if (!request.defaultSuffix.empty())
        dialog.setDefaultSuffix(Q(request.defaultSuffix));
    // A dialog accepted with no selected file is treated as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> QtPrompts::ChooseFolder(const std::string& title)
{
    const QString folder = QFileDialog::getExistingDirectory(m_parent, Q(title));
    if (folder.isEmpty())
        return std::nullopt;
    return folder.toStdString();
}

// Any answer other than Save or Discard, such as closing the box, maps to Cancel.
SaveChangesAnswer QtPrompts::AskSaveChanges(const std::string& question)
{
    const auto button = QMessageBox::question(
        m_parent, "Quillaby 2", Q(question),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    return button == QMessageBox::Save      ? SaveChangesAnswer::Save
           : button == QMessageBox::Discard ? SaveChangesAnswer::Discard
                                            : SaveChangesAnswer::Cancel;
}

void QtPrompts::OpenAddress(const std::string& address)
{
    // The browser starts on its own; a failure is not the program's to report.
    QDesktopServices::openUrl(QUrl(Q(address), QUrl::StrictMode));
}

// Cancel gives nullopt, while OK with an empty field returns an empty string.
std::optional<std::string> QtPrompts::InputBox(const std::string& title, const std::string& prompt,
                                               const std::string& text)
{
    bool ok = false;
    const QString answer =
        QInputDialog::getText(m_parent, Q(title), Q(prompt), QLineEdit::Normal, Q(text), &ok);
    if (!ok)
        return std::nullopt;
    return answer.toStdString();
}

} // namespace quillaby::ui
