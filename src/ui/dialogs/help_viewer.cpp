/*
 * Shows the program's HTML help, stored as resources named by topic number. Widgets carry a topic
 * in a property, HelpTopicOf finds the nearest one up the parent chain, and ShowHelpTopic brings
 * up the one shared HelpWindow at that page. The window is reparented to the active modal dialog
 * while it runs and made top-level again when that dialog finishes. Its contents list and title
 * follow whatever page the browser shows, whether reached through the list, a link or the history
 * buttons.
 */
#include "ui/dialogs/help_viewer.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

namespace quillaby::ui {

namespace {

// Topic numbers between these two, inclusive, are the only ones that can have a page; HelpPageOf
// and TopicOfUrl check against them.
constexpr int kFirstTopic = kBrowserTopic;
constexpr int kLastTopic = kThemesTopic;

// The contents in reading order: first steps, then each page and dialog, then the rest.
constexpr int kContents[] = {
    kHowToUseTopic, kStartingTopic,  kOpeningTopic,       kPropertiesTopic, kFramesTopic,
    kImportTopic,   kEditFrameTopic, kColorsTopic,        kResizeTopic,     kPreviewTopic,
    kSavingTopic,   kExportTopic,    kExportFormatsTopic, kThemesTopic,     kBrowserTopic,
    kOptionsTopic,  kKeyboardTopic,  kCommandLineTopic,   kWebTopic};

// Our own pages are small and share one look; the default sheet keeps them free of styling.
// The headings' blue-grey is lightened on a dark page so that it stays readable there.
QString StyleSheetFor(const QPalette& palette)
{
    // Base is the page's background; a lightness under 128 of 255 counts as dark.
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    const QString heading = dark ? "#a9c1db" : "#3f5872";
    return QString("h1 { color: %1; font-size: x-large; }"
                   "h2 { color: %1; font-size: large; }"
                   "kbd { font-weight: bold; }"
                   "dt { font-weight: bold; }")
        .arg(heading);
}

QString ResourceOf(int topic)
{
    return QString(":/help/%1.html").arg(topic);
}

QString TitleOf(int topic)
{
    QFile file(ResourceOf(topic));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A page with no title, or one that cannot be opened, gives an empty string, so its contents
    // entry is blank.
    static const QRegularExpression title("<title>([^<]*)</title>");
    return title.match(QString::fromUtf8(file.readAll())).captured(1).trimmed();
}

int TopicOfUrl(const QUrl& url)
{
    // The file name without its extension is the topic: "/help/12.html" gives 12. A name that is
    // not a number gives 0 from toInt, and any number outside the range also becomes 0, meaning no
    // topic.
    const int topic = QFileInfo(url.path()).completeBaseName().toInt();
    return topic >= kFirstTopic && topic <= kLastTopic ? topic : 0;
}

QToolButton* BarButton(const QString& text, const QString& name, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton;
    button->setText(text);
    button->setAccessibleName(name);
    button->setToolTip(name);
    if (icon != QStyle::SP_CustomBase) {
        button->setIcon(button->style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

void SetHelpTopic(QWidget* widget, int topic)
{
    widget->setProperty(kHelpTopicProperty, topic);
}

int HelpTopicOf(const QWidget* widget)
{
    // The nearest widget with a positive topic wins; a widget without the property reads as 0 and
    // is passed over, and 0 comes back when nothing up the parent chain has one.
    for (; widget; widget = widget->parentWidget()) {
        const int topic = widget->property(kHelpTopicProperty).toInt();
        if (topic > 0)
            return topic;
    }
    return 0;
}

QString HelpPageOf(int topic)
{
    if (topic < kFirstTopic || topic > kLastTopic || !QFile::exists(ResourceOf(topic)))
        return {};
    // Prefixing "qrc" turns the resource path into a URL QTextBrowser can load, such as
    // "qrc:/help/12.html".
    return "qrc" + ResourceOf(topic);
}

void ShowHelpTopic(QWidget* parent, int topic)
{
    if (HelpPageOf(topic).isEmpty())
        return;
    // Instance(false) only looks, so first tells whether this call is creating the window.
    const bool first = !HelpWindow::Instance(false);
    HelpWindow* window = HelpWindow::Instance();
    window->ShowTopic(topic);
    if (first && parent) {
        // Beside the program the first time; afterwards wherever the user put it.
        QRect frame = window->frameGeometry();
        frame.moveCenter(parent->window()->frameGeometry().center());
        window->move(frame.topLeft());
    }
    // Parenting the window to the active modal dialog, if any, keeps it usable while that dialog
    // blocks the rest of the program; with none it becomes top-level.
    window->Attach(QApplication::activeModalWidget());
    window->show();
    window->raise();
    window->activateWindow();
}

HelpWindow* HelpWindow::Instance(bool create)
{
    // QPointer turns null once the window is deleted, so the next call with create set builds a
    // new one.
    static QPointer<HelpWindow> instance;
    if (!instance && create) {
        instance = new HelpWindow;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, instance, &QObject::deleteLater);
    }
    return instance;
}

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window)
{
    setWindowTitle("Quillaby 2 Help");
    setAccessibleName("Quillaby 2 Help");
    // Reading help must not keep the program running once its main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(780, 560);

    m_back = BarButton("&Back", "Back", QStyle::SP_ArrowBack);
    m_back->setShortcut(QKeySequence::Back);
    m_forward = BarButton("&Forward", "Forward", QStyle::SP_ArrowForward);
    m_forward->setShortcut(QKeySequence::Forward);
    auto* start = BarButton("&Start Page", "Start Page", QStyle::SP_CustomBase);
    auto* close = BarButton("&Close", "Close", QStyle::SP_CustomBase);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addWidget(start);
    bar->addStretch();
    bar->addWidget(close);

    m_contents = new QListWidget;
    m_contents->setAccessibleName("Contents");
    for (const int topic : kContents) {
        auto* item = new QListWidgetItem(TitleOf(topic), m_contents);
        item->setData(Qt::UserRole, topic);
    }
    m_browser = new QTextBrowser;
    m_browser->setAccessibleName("Help page");
    m_browser->document()->setDefaultStyleSheet(StyleSheetFor(m_browser->palette()));
    // Every link of our pages leads to another page; anything else stays where it is.
    m_browser->setOpenExternalLinks(false);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({250, 530});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(splitter, 1);
    setTabOrder(m_contents, m_browser);

    // History buttons start disabled and then follow the browser's backwardAvailable and
    // forwardAvailable signals.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(start, &QToolButton::clicked, this, [this] { ShowTopic(kHowToUseTopic); });
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    // Escape closes, which only hides the window, so Instance keeps returning it and its history
    // survives.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    connect(m_contents, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item)
            ShowTopic(item->data(Qt::UserRole).toInt());
    });
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::FollowPage);
}

void HelpWindow::ShowTopic(int topic)
{
    const QString page = HelpPageOf(topic);
    if (page.isEmpty() || topic == CurrentTopic())
        return;
    m_browser->setSource(QUrl(page));
}

void HelpWindow::Attach(QWidget* owner)
{
    if (parentWidget() == owner)
        return;
    // setParent hides the widget, so visibility and position are saved before it and restored
    // after.
    const bool visible = isVisible();
    const QPoint at = pos();
    setParent(owner, Qt::Window);
    move(at);
    // UniqueConnection keeps repeated attaches to the same dialog from stacking finished
    // connections.
    if (auto* dialog = qobject_cast<QDialog*>(owner))
        connect(dialog, &QDialog::finished, this, &HelpWindow::Detach, Qt::UniqueConnection);
    if (visible)
        show();
}

void HelpWindow::Detach()
{
    // Made top-level again before the finished dialog can be deleted, which would otherwise delete
    // the help window with it as a child.
    if (auto* dialog = qobject_cast<QDialog*>(parentWidget()))
        disconnect(dialog, &QDialog::finished, this, &HelpWindow::Detach);
    Attach(nullptr);
}

int HelpWindow::CurrentTopic() const
{
    return TopicOfUrl(m_browser->source());
}

QString HelpWindow::CurrentTitle() const
{
    return m_browser->documentTitle();
}

void HelpWindow::FollowPage(const QUrl& page)
{
    // The browser tells of the new page before source() returns it.
    const int topic = TopicOfUrl(page);
    setWindowTitle(QString("%1 - Quillaby 2 Help").arg(CurrentTitle()));
    // The list marks the page shown, however it was reached, without loading it again.
    const QSignalBlocker quiet(m_contents);
    for (int row = 0; row < m_contents->count(); ++row)
        if (m_contents->item(row)->data(Qt::UserRole).toInt() == topic)
            m_contents->setCurrentRow(row);
}

} // namespace quillaby::ui
