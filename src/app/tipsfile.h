#pragma once

#include <QString>
#include <QStringList>

// The tips file "Tips.ini" of the program folder: section "[Tips]" with one tip per key ("0" to
// "40") and section "[TipIndex]" with the position of the tip shown last. Next and Previous
// read the file, step the stored position and write it back.
class TipsFile {
public:
    static constexpr const char* kFileName = "Tips.ini";

    explicit TipsFile(QString path) : path_(std::move(path)) {}

    // The 41 built-in tips, and the whole built-in file (section headers, tips, index line).
    static const QStringList& BuiltInTips();
    static QStringList BuiltInLines();

    // Writes the built-in file when the file is missing or cannot be read; an existing,
    // readable file is never changed by it. False when the file cannot be written.
    bool Ensure() const;

    // The tip after the stored one (the first after the last); stores its position.
    QString Next() const;
    // The tip before the stored one; position 0 is reached only forward (0 or less gives 1).
    QString Previous() const;

    QString Path() const { return path_; }

private:
    QString Step(int delta) const;

    QString path_;
};

// The tip of the day on the program panel: the next tip at every start and by the next arrow;
// the previous arrow steps back once after each step forward.
class TipOfTheDay {
public:
    explicit TipOfTheDay(QString programFolder);

    // The tip a start shows (the one after the tip shown last).
    QString First();
    QString Next();
    // Nothing happens (and false is returned) unless the last step was forward.
    bool Previous(QString& tip);

private:
    TipsFile file_;
    bool steppedForward_ = false; // Lab_tips
};
