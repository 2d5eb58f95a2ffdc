/*
 * Hands libarchive's C functions to the archive reader as one constant table, so only this module
 * has to link the library. An exported, unmangled entry point returns the table, and its first
 * field carries the layout version from the shared header.
 */
#include "import/archive_module_api.h"

namespace {

// Aggregate initialization fills the fields in declaration order, so this list must follow
// QuillabyArchiveModule member by member; two swapped functions of the same type would still
// compile.
const QuillabyArchiveModule kModule{kQuillabyArchiveModuleVersion,
                                    &archive_read_new,
                                    &archive_read_free,
                                    &archive_read_support_filter_all,
                                    &archive_read_support_format_zip,
                                    &archive_read_support_format_tar,
                                    &archive_read_open_fd,
                                    &archive_read_next_header,
                                    &archive_read_data,
                                    &archive_error_string,
                                    &archive_entry_pathname,
                                    &archive_entry_hardlink,
                                    &archive_entry_symlink,
                                    &archive_entry_filetype,
                                    &archive_entry_size,
                                    &archive_entry_size_is_set};

} // namespace

// C linkage and default visibility keep the symbol's name as kQuillabyArchiveEntryPoint spells it.
extern "C"
#ifdef _WIN32
    __declspec(dllexport)
#else
    __attribute__((visibility("default")))
#endif
        const void* QuillabyArchiveModuleEntry()
{
    // The table has static storage, so the pointer stays valid as long as the module is loaded.
    return &kModule;
}
