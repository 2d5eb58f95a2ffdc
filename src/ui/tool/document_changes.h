#pragma once

#include "app/document_session.h"
#include "imaging/document_rebuild.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace quillaby {
class Preferences;
}

namespace quillaby::ui {

class FrameToolDialog;
class JobRunner;

// A whole-document change as a job: `work` builds the new document from a copy of the session's
// one and the texts and hotspot to write; the session adopts it under `label` (one undo step)
// only when the work finished. False when another job runs.
using DocumentWork = std::function<std::unique_ptr<TKAniCur>(
    const TKAniCur& document, const DocumentProperties& properties, const ProgressFn& progress)>;
bool StartDocumentChange(JobRunner& jobs, DocumentSession& session, const std::string& label,
                         DocumentWork work);

// The Properties page's "C&hange..." and "Resi&ze...": the Colors or Resize page of a fresh
// frame tool dialog, then the model's document-wide change as a job, with progress in the
// window's gauge (one undo step). Cancel changes nothing; errors are shown and change nothing
// either.
void ModifyColorDepth(QWidget* parent, DocumentSession& session, JobRunner& jobs,
                      Preferences* preferences);
void ModifyCursorSize(QWidget* parent, DocumentSession& session, JobRunner& jobs,
                      Preferences* preferences);

// The halves of the two commands around the showing.
void PrepareColorsPage(FrameToolDialog& dialog, const DocumentSession& session);
void ApplyColorsPage(const FrameToolDialog& dialog, DocumentSession& session, JobRunner& jobs);
void PrepareResizePage(FrameToolDialog& dialog, const DocumentSession& session,
                       const Preferences* preferences);
// Also stores the chosen option as "ResizeMethod".
void ApplyResizePage(const FrameToolDialog& dialog, DocumentSession& session, JobRunner& jobs,
                     Preferences* preferences);

} // namespace quillaby::ui
