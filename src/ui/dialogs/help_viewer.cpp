#include "ui/dialogs/help_viewer.h"

#include <QVariant>
#include <QWidget>

namespace quillaby::ui {

void SetHelpTopic(QWidget* widget, int topic)
{
    widget->setProperty(kHelpTopicProperty, topic);
}

int HelpTopicOf(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const int topic = widget->property(kHelpTopicProperty).toInt();
        if (topic > 0)
            return topic;
    }
    return 0;
}

void ShowHelpTopic(QWidget*, int)
{
    // The help window and its pages are not built yet.
}

} // namespace quillaby::ui
