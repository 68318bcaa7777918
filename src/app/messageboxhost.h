#pragma once

#include <QString>

// Shows a modal message box. The program's windows use a real box; tests install one
// that records the box and answers it.
class MessageBoxHost {
public:
    enum class Type { Warning, Error, Information, Question };
    enum class Buttons { Ok, YesNo, OkCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~MessageBoxHost() = default;
    // Returns when the user has answered.
    virtual Answer Show(Type type, const QString& text, Buttons buttons) = 0;
    // The same under a caption of the caller's own (the program's name otherwise).
    virtual Answer ShowCaptioned(Type type, const QString& caption, const QString& text, Buttons buttons)
    {
        (void)caption;
        return Show(type, text, buttons);
    }

    // The caption of the windows' questions before a list, or items of it, go.
    static constexpr const char* kRemovalCaption = "Norvella Freeware Ver 4.0";
    // Such a question: under that caption, with the question icon, OK and Cancel; true for OK.
    bool AskBeforeRemoving(const QString& question)
    {
        return ShowCaptioned(Type::Question, QString::fromLatin1(kRemovalCaption), question, Buttons::OkCancel) == Answer::Ok;
    }
};
