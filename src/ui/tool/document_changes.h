#pragma once

#include "app/document_session.h"

class QWidget;

namespace quillaby {
class Preferences;
}

namespace quillaby::ui {

class FrameToolDialog;

// The Properties page's "C&hange..." and "Resi&ze...": the Colors or Resize page of a fresh
// frame tool dialog, then the model's document-wide change with progress in the window's gauge
// (one undo step). Cancel changes nothing; errors are shown and change nothing either.
void ModifyColorDepth(QWidget* parent, DocumentSession& session, Prompts& prompts,
                      Preferences* preferences);
void ModifyCursorSize(QWidget* parent, DocumentSession& session, Prompts& prompts,
                      Preferences* preferences);

// The halves of the two commands around the showing.
void PrepareColorsPage(FrameToolDialog& dialog, const DocumentSession& session);
void ApplyColorsPage(const FrameToolDialog& dialog, DocumentSession& session, Prompts& prompts);
void PrepareResizePage(FrameToolDialog& dialog, const DocumentSession& session,
                       const Preferences* preferences);
// Also stores the chosen option as "ResizeMethod".
void ApplyResizePage(const FrameToolDialog& dialog, DocumentSession& session, Prompts& prompts,
                     Preferences* preferences);

} // namespace quillaby::ui
