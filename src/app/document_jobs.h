#pragma once

#include "app/document_session.h"
#include "import/conversions.h"

#include <memory>
#include <string>

namespace quillaby {

// The long commands in their two halves, for a window that runs the work as a job: the work
// takes copies and runs on any thread; the adoption changes the session on its owner's thread,
// only once the work has finished, so a cancelled or failed job leaves everything as it was.

// Whether a file of this kind opens through a conversion (GIF, AVI, bitmap strip).
bool OpensByConversion(FileKind kind);
// The first half of opening such a file: its source read and the Import Picture tab's defaults
// set. Raises the reader's errors.
PreparedConversion PrepareConversion(FileKind kind, const std::string& path);
// The last half: the converted document becomes the session's, as the open command makes it.
void AdoptConversion(DocumentSession& session, const TKAniCur& converted, const std::string& path);

// The session's document as bytes of its own, for work on another thread: reading a frame may
// repair its state, so two threads never read the same document.
SharedBytes DocumentBytesForWork(const DocumentSession& session);
// The document those bytes hold, read on the thread that works on it.
std::unique_ptr<TKAniCur> ReadDocumentForWork(const SharedBytes& bytes);

} // namespace quillaby
