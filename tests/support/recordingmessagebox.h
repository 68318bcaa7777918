#pragma once

#include "app/messageboxhost.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A message box that records what it was asked to show and gives a set answer (No unless the
// test says otherwise: a question answered No changes nothing).
class RecordingMessageBox : public MessageBoxHost {
public:
    struct Shown {
        Type type;
        QString text;
        Buttons buttons;
    };
    Answer Show(Type type, const QString& text, Buttons buttons) override
    {
        return Record(type, QString(), text, buttons);
    }
    Answer ShowCaptioned(Type type, const QString& caption, const QString& text, Buttons buttons) override
    {
        captions.append(caption);
        return Record(type, caption, text, buttons);
    }
    // The texts shown, in order.
    QStringList Texts() const
    {
        QStringList texts;
        for (const Shown& s : shown)
            texts << s.text;
        return texts;
    }
    QList<Shown> shown;
    QStringList captions;                        // of the boxes under a caption of their own
    std::function<void(const QString&)> onShow;  // runs while the box would be up
    Answer answer = Answer::No;
    // When set, shows the box (a null caption: the program's own) and gives the answer in place
    // of `answer` (support/realmessagebox.h puts the program's real box here).
    std::function<Answer(Type, const QString& caption, const QString& text, Buttons)> present;

private:
    Answer Record(Type type, const QString& caption, const QString& text, Buttons buttons)
    {
        shown.append({type, text, buttons});
        if (onShow)
            onShow(text);
        return present ? present(type, caption, text, buttons) : answer;
    }
};
