#pragma once

// The boundary between the archive reader and the module that links libarchive. libarchive and
// what it brings (an XML parser, ICU, five compressors) take more than half of a start-up when
// linked, and only archives need them, so the first archive loads the module. The table holds
// the library's own C functions.

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>

extern "C" {

struct QuillabyArchiveModule
{
    std::uint32_t version;
    decltype(&::archive_read_new) read_new;
    decltype(&::archive_read_free) read_free;
    decltype(&::archive_read_support_filter_all) read_support_filter_all;
    decltype(&::archive_read_support_format_zip) read_support_format_zip;
    decltype(&::archive_read_support_format_tar) read_support_format_tar;
    decltype(&::archive_read_open_fd) read_open_fd;
    decltype(&::archive_read_next_header) read_next_header;
    decltype(&::archive_read_data) read_data;
    decltype(&::archive_error_string) error_string;
    decltype(&::archive_entry_pathname) entry_pathname;
    decltype(&::archive_entry_hardlink) entry_hardlink;
    decltype(&::archive_entry_symlink) entry_symlink;
    decltype(&::archive_entry_filetype) entry_filetype;
    decltype(&::archive_entry_size) entry_size;
    decltype(&::archive_entry_size_is_set) entry_size_is_set;
};

inline constexpr std::uint32_t kQuillabyArchiveModuleVersion = 1;
inline constexpr const char* kQuillabyArchiveEntryPoint = "QuillabyArchiveModuleEntry";

} // extern "C"
