// Prints the type the desktop's file managers give a file: GIO's answer from the shared-mime
// database of the data folders in the environment (XDG_DATA_HOME, XDG_DATA_DIRS).
#include <gio/gio.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: giofiletype FILE\n");
        return 2;
    }
    GFile* file = g_file_new_for_path(argv[1]);
    GError* error = nullptr;
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE,
                                        nullptr, &error);
    int status = 0;
    if (info) {
        const char* type = g_file_info_get_content_type(info);
        char* mime = type ? g_content_type_get_mime_type(type) : nullptr;
        std::printf("%s\n", mime ? mime : "");
        g_free(mime);
        g_object_unref(info);
    } else {
        std::fprintf(stderr, "%s\n", error ? error->message : "no answer");
        if (error)
            g_error_free(error);
        status = 1;
    }
    g_object_unref(file);
    return status;
}
