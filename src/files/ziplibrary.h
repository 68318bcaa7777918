#pragma once

#include <QString>

#include <zip.h>

// The libzip functions the ZIP layer calls.
#define NORVELLA_ZIP_FUNCTIONS(X)                                                                             \
    X(zip_close) X(zip_compression_method_supported) X(zip_discard) X(zip_encryption_method_supported)        \
    X(zip_error_code_zip) X(zip_error_fini) X(zip_error_init) X(zip_error_init_with_code) X(zip_error_set)    \
    X(zip_error_strerror) X(zip_error_to_data) X(zip_fclose) X(zip_file_add) X(zip_file_get_error)            \
    X(zip_file_get_external_attributes) X(zip_file_set_encryption) X(zip_file_set_external_attributes)        \
    X(zip_file_set_mtime) X(zip_file_strerror) X(zip_fopen_index_encrypted) X(zip_fread) X(zip_get_error)      \
    X(zip_get_num_entries) X(zip_libzip_version) X(zip_open) X(zip_open_from_source) X(zip_set_file_compression) \
    X(zip_source_buffer) X(zip_source_buffer_create) X(zip_source_file) X(zip_source_free)                    \
    X(zip_source_function_create) X(zip_source_make_command_bitmap) X(zip_source_seek_compute_offset)         \
    X(zip_stat_index) X(zip_stat_init) X(zip_strerror)

// libzip, loaded when an archive is first read or written rather than at every start of the
// program (it brings in the system's compression and TLS libraries). Each member is the library
// function of the same name.
struct ZipLibrary {
#define NORVELLA_ZIP_MEMBER(name) decltype(&::name) name = nullptr;
    NORVELLA_ZIP_FUNCTIONS(NORVELLA_ZIP_MEMBER)
#undef NORVELLA_ZIP_MEMBER

    // The library, loaded at the first call (thread-safe) and kept for the program's life; null
    // when it cannot be loaded or lacks a function, and then *why says what failed.
    static const ZipLibrary* Get(QString* why = nullptr);
};
