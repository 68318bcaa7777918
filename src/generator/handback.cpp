/*
 * Turns a generated password into the caller's field values. In plain mode the visible text is the
 * decoded password. In protected mode the hidden field gets the encrypted form and the visible
 * field one degree sign per character.
 */
#include "generator/handback.h"

std::optional<HandBackFields> PrepareHandBack(const GeneratedPassword& password, bool protectedMode,
                                              const std::function<std::optional<QString>(const SecureBytes&)>& encrypt)
{
    HandBackFields fields;
    if (!protectedMode) {
        fields.visible = QString::fromUtf8(reinterpret_cast<const char*>(password.utf8.data()),
                                           static_cast<qsizetype>(password.utf8.size()));
        return fields;
    }
    // With no encrypt hook, or when encryption fails, nothing is returned, so the caller fills
    // neither field.
    if (!encrypt)
        return std::nullopt;
    std::optional<QString> hidden = encrypt(password.utf8);
    if (!hidden)
        return std::nullopt;
    fields.hidden = std::move(*hidden);
    fields.visible = QString(password.length, QChar(0x00B0));
    return fields;
}
