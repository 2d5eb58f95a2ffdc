/*
 * Unpacks a .zip or tar archive into a private temporary folder, through read functions that a
 * separately loaded module supplies. The constructor streams each entry in turn: `Inside` turns
 * its name into a relative path, `MakeParents` and `Clear` prepare the place, and then the entry
 * is written as a file, folder or link, or copied from an earlier file for a hard link. Limits on
 * entry count, entry size and total size are checked while reading, so an oversized archive stops
 * partway. Any failure removes the temporary folder, and so does the destructor. `m_folder` then
 * names the single top folder that stands for the archive.
 */
#include "import/archive.h"

#include "platform/errors.h"
#include "platform/temporary_files.h"
#include "platform/text.h"

#include "import/archive_module_api.h"
#include "import/program_module.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace quillaby {

namespace fs = std::filesystem;

namespace {

// Compared against lower-cased names, so these must stay lower case. Both the short forms and the
// double suffixes are listed, so the longest match decides how much `StemOf` cuts.
constexpr const char* kTarSuffixes[] = {".tar",    ".tgz",      ".tbz",     ".tbz2",   ".txz",
                                        ".tzst",   ".tar.gz",   ".tar.bz2", ".tar.xz", ".tar.zst",
                                        ".tar.lz", ".tar.lzma", ".tar.lz4", ".tar.z"};

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The archive's name without what marks it as one: "Kiwi.tar.gz" is "Kiwi".
std::string StemOf(const std::string& path)
{
    // Only the last path component counts: folders of the archive's own path never reach the stem.
    const std::string name = fs::path(path).filename().string();
    const std::string lower = AsciiLower(name);
    std::size_t cut = 0;
    // Every suffix is tried and the longest match wins. "Kiwi.tar.gz" matches ".tar.gz" (7
    // characters), and no shorter listed suffix matches it, so 7 characters are cut.
    for (const char* suffix : kTarSuffixes)
        if (EndsWith(lower, suffix))
            cut = std::max(cut, std::strlen(suffix));
    if (EndsWith(lower, ".zip"))
        cut = 4;
    const std::string stem = name.substr(0, name.size() - cut);
    // A name that is nothing but a suffix, such as ".zip", would leave "" or a name like "." that
    // is unusable as a folder, so a fixed name is used instead.
    return stem.empty() || stem == "." || stem == ".." ? std::string("archive") : stem;
}

#ifdef _WIN32
constexpr const char* kModuleFile = "quillaby-archive.dll";
#else
constexpr const char* kModuleFile = "quillaby-archive.so";
#endif

// Every call looks the module up again. A missing or mismatched module turns into an `Error`
// carrying the loader's `problem` text, so callers see why archives are unavailable.
const QuillabyArchiveModule& Library()
{
#ifdef QUILLABY_ARCHIVE_MODULE_DIR
    const char* buildFolder = QUILLABY_ARCHIVE_MODULE_DIR;
#else
    const char* buildFolder = nullptr;
#endif
    std::string problem;
    const auto* loaded = static_cast<const QuillabyArchiveModule*>(
        LoadProgramModule({kModuleFile, "QUILLABY_ARCHIVE_MODULE", buildFolder,
                           kQuillabyArchiveEntryPoint, kQuillabyArchiveModuleVersion, "archive"},
                          problem));
    if (!loaded)
        throw Error("Archives cannot be read: the archive module is missing (" + problem + ")");
    return *loaded;
}

struct ArchiveCloser
{
    // The reader is freed through the same module that created it.
    void operator()(archive* a) const { Library().read_free(a); }
};

// Owns one POSIX descriptor and closes it on every exit path, including exceptions. A value of -1
// means nothing is open.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// An entry's name as a path below the folder, or nothing for the folder itself. Windows tools
// write '\' between folders; a name from the root, a drive or through ".." is refused.
std::optional<fs::path> Inside(const std::string& archiveName, std::string name)
{
    // Normalised first, so "a\b" and "a/b" give the same path and the checks below see one
    // separator.
    std::replace(name.begin(), name.end(), '\\', '/');
    // An empty name, a leading '/', or a drive letter such as "C:x" throws. So does an entry whose
    // pathname the reader returns as null, because it arrives here as "".
    if (name.empty() || name.front() == '/' || (name.size() >= 2 && name[1] == ':'))
        throw Error(Format("\"%s\" holds \"%s\", which names a place outside the folder it is "
                           "unpacked into: it is not unpacked.",
                           archiveName.c_str(), name.c_str()));
    fs::path inside;
    std::size_t start = 0;
    // Splits on '/' and drops empty and "." parts. For example "a//./b/" yields "a/b", and "./"
    // yields an empty path.
    while (start <= name.size()) {
        const std::size_t slash = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".")
            continue;
        // Any ".." part refuses the whole archive rather than skipping the entry.
        if (part == "..")
            throw Error(Format("\"%s\" holds \"%s\", which names a place outside the folder it "
                               "is unpacked into: it is not unpacked.",
                               archiveName.c_str(), name.c_str()));
        inside /= part;
    }
    // An entry that names only the folder itself, such as "./", is reported as nothing and skipped
    // by the caller.
    if (inside.empty())
        return std::nullopt;
    return inside;
}

// A link's target that stays below the link's own folder whatever the links on its way are:
// neither from the root nor through "..".
bool StaysInside(const std::string& target)
{
    // Only the target's own text is checked: an absolute target, or any ".." part such as
    // "a/../b", leaves the link out.
    if (target.empty() || target.front() == '/')
        return false;
    std::size_t start = 0;
    while (start <= target.size()) {
        const std::size_t slash = std::min(target.find('/', start), target.size());
        if (target.compare(start, slash - start, "..") == 0 && slash - start == 2)
            return false;
        start = slash + 1;
    }
    return true;
}

// Makes the folders above `relative` below `root`; none of them may be a link or a file, so
// nothing is written through a link an earlier entry made.
void MakeParents(const std::string& archiveName, const fs::path& root, const fs::path& relative)
{
    // The last component is the entry itself, so only the folders before it are made.
    fs::path at = root;
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        if (std::next(part) == relative.end())
            break;
        at /= *part;
        struct stat info
        {
        };
        // `lstat` does not follow links. A link made by an earlier entry is therefore seen as a
        // non-folder and refused, instead of being written through.
        if (::lstat(at.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                throw Error(Format("\"%s\" holds \"%s\" beneath a link or a file: it is not "
                                   "unpacked.",
                                   archiveName.c_str(), relative.string().c_str()));
            continue;
        }
        // Folders are made one level at a time, and 0755 is further narrowed by the process umask.
        if (::mkdir(at.c_str(), 0755) != 0)
            throw FileError(Format(texts::kFileCreateError, at.c_str(), std::strerror(errno)));
    }
}

// Makes room for an entry of that name: an earlier file or link of the same name goes; a
// folder stays, and the entry is refused.
void Clear(const std::string& archiveName, const fs::path& path, const fs::path& relative)
{
    struct stat info
    {
    };
    // Nothing of that name yet, so there is nothing to clear.
    if (::lstat(path.c_str(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode))
        throw Error(Format("\"%s\" holds \"%s\" twice, once as a folder: it is not unpacked.",
                           archiveName.c_str(), relative.string().c_str()));
    ::unlink(path.c_str());
}

} // namespace

// Looks only at the file name, compared in lower case; the file itself is never opened.
bool IsArchiveName(const std::string& path)
{
    const std::string lower = AsciiLower(fs::path(path).filename().string());
    if (EndsWith(lower, ".zip"))
        return true;
    for (const char* suffix : kTarSuffixes)
        if (EndsWith(lower, suffix))
            return true;
    return false;
}

UnpackedArchive::UnpackedArchive(const std::string& archivePath, const ArchiveLimits& limits)
{
    // The module is loaded before anything is opened, so a missing module fails without touching
    // the disk.
    const QuillabyArchiveModule& lib = Library();
    Descriptor input;
    input.fd = ::open(archivePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (input.fd < 0)
        throw FileError(Format(texts::kFileOpenError, archivePath.c_str(), std::strerror(errno)));
    struct stat info
    {
    };
    // Anything other than a regular file, such as a folder or device, is rejected before a
    // temporary folder exists.
    if (::fstat(input.fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw FileError(Format(texts::kNotRegularFile, archivePath.c_str()));

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        (fs::path(tmp && *tmp ? tmp : "/tmp") / (std::string(kTemporaryPrefix) + "archive-XXXXXX"))
            .string();
    // `mkdtemp` replaces the trailing "XXXXXX" in `pattern` in place. `m_temporary` is set before
    // the `try`, so the handler below can remove it.
    if (!::mkdtemp(pattern.data()))
        throw FileError(Format(texts::kFileCreateError, pattern.c_str(), std::strerror(errno)));
    // Only the folder mkdtemp made is private; what lies in it keeps the usual modes, so a theme
    // installed from it is as readable as one installed from a folder.
    m_temporary = pattern;
    try {
        // The entries go one level below the temporary folder, into a folder named after the
        // archive.
        const fs::path root = fs::path(m_temporary) / StemOf(archivePath);
        fs::create_directory(root);
        std::unique_ptr<archive, ArchiveCloser> reader(lib.read_new());
        // Any compression filter the reader knows is accepted, but only zip and tar formats.
        lib.read_support_filter_all(reader.get());
        lib.read_support_format_zip(reader.get());
        lib.read_support_format_tar(reader.get());
        const auto failed = [&](const char* doing) {
            const char* why = lib.error_string(reader.get());
            return Error(Format("\"%s\" cannot be %s: %s", archivePath.c_str(), doing,
                                why ? why : "it is not a .zip or tar archive"));
        };
        if (lib.read_open_fd(reader.get(), input.fd, 64 * 1024) != ARCHIVE_OK)
            throw failed("read as an archive");

        const auto TooLarge = [&](const std::string& shown) {
            return Error(Format("\"%s\" holds \"%s\", larger than the %llu bytes an entry may "
                                "unpack to: it is not unpacked.",
                                archivePath.c_str(), shown.c_str(),
                                static_cast<unsigned long long>(limits.entryBytes)));
        };
        std::uint64_t total = 0;
        std::size_t count = 0;
        std::array<char, 64 * 1024> buffer{};
        archive_entry* entry = nullptr;
        while (true) {
            const int status = lib.read_next_header(reader.get(), &entry);
            if (status == ARCHIVE_EOF)
                break;
            // Warnings are let through; only worse statuses stop the unpacking.
            if (status < ARCHIVE_WARN)
                throw failed("read as an archive");
            // Every header counts, including skipped and left-out entries, so an archive of empty
            // names still hits the limit.
            if (++count > limits.entries)
                throw Error(Format("\"%s\" holds more than %zu entries: it is not unpacked.",
                                   archivePath.c_str(), limits.entries));
            const char* rawName = lib.entry_pathname(entry);
            const auto relative = Inside(archivePath, rawName ? rawName : "");
            if (!relative)
                continue;
            // Parents are made before the entry's type is known, so even entries that are later
            // left out may leave empty folders behind.
            MakeParents(archivePath, root, *relative);
            const fs::path path = root / *relative;
            const std::string shown = relative->string();
            if (const char* hardlink = lib.entry_hardlink(entry)) {
                // Another name of a file unpacked before: a copy of it, when it is one.
                const auto original = Inside(archivePath, hardlink);
                struct stat source
                {
                };
                // Only a regular file already unpacked under that name is copied. Links, folders
                // and names not yet seen are left out with a warning.
                if (!original || ::lstat((root / *original).c_str(), &source) != 0 ||
                    !S_ISREG(source.st_mode)) {
                    m_warnings.push_back(shown + " is left out: it names no file unpacked before.");
                    continue;
                }
                // A copy counts against the total by its source size but is not held to
                // `entryBytes`, since the source already passed that limit.
                total += static_cast<std::uint64_t>(source.st_size);
                if (total > limits.totalBytes)
                    throw Error(Format("\"%s\" unpacks to more than %llu bytes: it is not "
                                       "unpacked.",
                                       archivePath.c_str(),
                                       static_cast<unsigned long long>(limits.totalBytes)));
                // `copy_file` fails when the target exists, so the old entry of that name must be
                // removed first.
                Clear(archivePath, path, *relative);
                fs::copy_file(root / *original, path);
                continue;
            }
            switch (lib.entry_filetype(entry)) {
            case AE_IFDIR: {
                struct stat existing
                {
                };
                // A folder that already exists, for example one `MakeParents` made for an earlier
                // entry, is kept as it is.
                if (::lstat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
                    break;
                Clear(archivePath, path, *relative);
                if (::mkdir(path.c_str(), 0755) != 0)
                    throw FileError(
                        Format(texts::kFileCreateError, path.c_str(), std::strerror(errno)));
                break;
            }
            case AE_IFLNK: {
                const char* target = lib.entry_symlink(entry);
                if (!target || !StaysInside(target)) {
                    m_warnings.push_back(shown + " is left out: it links to \"" +
                                         (target ? target : "") +
                                         "\", outside the folder it is unpacked into.");
                    break;
                }
                // The link is made only after its target passed `StaysInside`. `MakeParents` then
                // refuses any later entry placed beneath it.
                Clear(archivePath, path, *relative);
                if (::symlink(target, path.c_str()) != 0)
                    throw FileError(
                        Format(texts::kFileCreateError, path.c_str(), std::strerror(errno)));
                break;
            }
            case AE_IFREG: {
                // A size the header admits to is refused before a byte is written; the count
                // below catches a header that understates it.
                const auto declared = static_cast<std::uint64_t>(lib.entry_size(entry));
                // Checked only when the header states a size at all.
                if (lib.entry_size_is_set(entry) && declared > limits.entryBytes)
                    throw TooLarge(shown);
                Clear(archivePath, path, *relative);
                Descriptor out;
                // `O_EXCL` and `O_NOFOLLOW` make the open fail if anything, a link in particular,
                // is at `path` after `Clear`.
                out.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0644);
                if (out.fd < 0)
                    throw FileError(
                        Format(texts::kFileCreateError, path.c_str(), std::strerror(errno)));
                std::uint64_t size = 0;
                while (true) {
                    const la_ssize_t got =
                        lib.read_data(reader.get(), buffer.data(), buffer.size());
                    if (got == 0)
                        break;
                    if (got < 0)
                        throw failed(("read at " + shown).c_str());
                    size += static_cast<std::uint64_t>(got);
                    total += static_cast<std::uint64_t>(got);
                    // Both limits are checked before the chunk is written, so the chunk that
                    // crosses a limit never reaches the disk.
                    if (size > limits.entryBytes)
                        throw TooLarge(shown);
                    if (total > limits.totalBytes)
                        throw Error(Format("\"%s\" unpacks to more than %llu bytes: it is not "
                                           "unpacked.",
                                           archivePath.c_str(),
                                           static_cast<unsigned long long>(limits.totalBytes)));
                    // `write` may write less than asked, so the loop retries the rest. A call
                    // interrupted by a signal is repeated, and a result of 0 is treated as a
                    // failure.
                    for (la_ssize_t done = 0; done < got;) {
                        const ssize_t written = ::write(out.fd, buffer.data() + done,
                                                        static_cast<std::size_t>(got - done));
                        if (written < 0 && errno == EINTR)
                            continue;
                        if (written <= 0)
                            throw FileError(Format(texts::kFileCreateError, path.c_str(),
                                                   std::strerror(errno)));
                        done += written;
                    }
                }
                break;
            }
            default:
                m_warnings.push_back(shown + " is left out: it is neither a file, a folder nor "
                                             "a link.");
                break;
            }
        }

        // One folder holding everything stands for the archive; "cursors" is a theme's own.
        fs::path folder = root;
        // Descends while a folder holds exactly one real folder not named "cursors". If `root`
        // holds only "Kiwi-1.0/", which holds "cursors/" and "index.theme", then `m_folder` is
        // "Kiwi-1.0". The symlink test is needed because `is_directory` follows links.
        while (true) {
            std::vector<fs::directory_entry> entries(fs::directory_iterator(folder), {});
            if (entries.size() != 1 || !entries[0].is_directory() || entries[0].is_symlink() ||
                entries[0].path().filename() == "cursors")
                break;
            folder = entries[0].path();
        }
        m_folder = folder.string();
    }
    catch (...) {
        // The reader and the output descriptor are already closed by their destructors here.
        // Everything unpacked so far is removed before the exception goes on.
        std::error_code ec;
        fs::remove_all(m_temporary, ec);
        throw;
    }
}

UnpackedArchive::~UnpackedArchive()
{
    std::error_code ec;
    // Errors are collected in `ec`, so the destructor never throws.
    fs::remove_all(m_temporary, ec);
}

} // namespace quillaby
