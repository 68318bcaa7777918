#pragma once

#include <QString>

// A file name asked of the user (the file dialog); the answer is empty when the user cancelled.
struct FileRequest {
    bool save = false;
    QString title;
    QString folder;
    QString fileName;
    QString defaultSuffix; // added to a saved name without one
    QString filter;        // "description (*.ext)"
    QString note;          // a sentence the dialog shows beside the file type (what the file holds)
};
