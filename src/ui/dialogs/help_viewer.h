#pragma once

class QWidget;

namespace quillaby::ui {

// Every window, page or control with its own help page carries the topic number (1003..1020) in
// this property; F1 and the "&Help" buttons look it up on the focused widget and its parents.
inline constexpr const char* kHelpTopicProperty = "helpTopic";

void SetHelpTopic(QWidget* widget, int topic);
// The topic of `widget` or of its nearest parent that has one; 0 when none has.
int HelpTopicOf(const QWidget* widget);
// Shows the help window on `topic`.
void ShowHelpTopic(QWidget* parent, int topic);

} // namespace quillaby::ui
