/*
 * Splits the long open and edit commands so their work can run away from the session. A file kind
 * picks its conversion preparer, and the converted document is adopted through ReplaceDocument
 * with the same "Open" label the open command uses. A worker gets the session's document as
 * separate encoded bytes and parses its own copy from them.
 */
#include "app/document_jobs.h"

#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/stream.h"

namespace quillaby {

bool OpensByConversion(FileKind kind)
{
    return kind == FileKind::AnimatedGif || kind == FileKind::AviClip ||
           kind == FileKind::BitmapStrip;
}

PreparedConversion PrepareConversion(FileKind kind, const std::string& path)
{
    switch (kind) {
    case FileKind::AnimatedGif:
        return PrepareAnimatedGif(path);
    case FileKind::AviClip:
        return PrepareAviClip(path);
    case FileKind::BitmapStrip:
        return PrepareBitmapStrip(path);
    default:
        // Only the three kinds OpensByConversion accepts have a preparer; any other kind raises
        // RangeError.
        throw RangeError();
    }
}

void AdoptConversion(DocumentSession& session, const TKAniCur& converted, const std::string& path)
{
    session.ReplaceDocument(converted, "Open " + FileNameOf(path));
}

SharedBytes DocumentBytesForWork(const DocumentSession& session)
{
    return std::make_shared<const std::vector<std::uint8_t>>(session.DocumentBytes());
}

std::unique_ptr<TKAniCur> ReadDocumentForWork(const SharedBytes& bytes)
{
    ByteBlockStream stream(bytes);
    auto document = std::make_unique<TKAniCur>();
    document->LoadFromStream(stream);
    return document;
}

} // namespace quillaby
