#pragma once

#include <QString>

// Shows a modal message box. The program's windows use a real box; tests install one
// that records the box and answers it.
class MessageBoxHost {
public:
    enum class Type { Warning, Error, Information };
    enum class Buttons { Ok, YesNo, OkCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~MessageBoxHost() = default;
    // Returns when the user has answered.
    virtual Answer Show(Type type, const QString& text, Buttons buttons) = 0;
    // A question box titled caption; a host without question boxes shows it as a warning.
    virtual Answer Ask(const QString& caption, const QString& text, Buttons buttons)
    {
        (void)caption;
        return Show(Type::Warning, text, buttons);
    }
};
