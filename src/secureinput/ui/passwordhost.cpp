/*
 * Turns the program's services into toolkit settings: the injector with its note, the safety
 * flags, the dictionary folder and two callbacks. The callbacks keep pointers to the referenced
 * services, not to this host.
 */
#include "secureinput/ui/passwordhost.h"

#include "app/eventsounds.h"
#include "app/messageboxhost.h"
#include "app/messages.h"
#include "foundation/fixedtexts.h"
#include "secureinput/ui/passwordtoolkit.h"

// The note is empty only when there is an injector and no problem. Otherwise it gives the problem,
// or the default need for X11.
QString PasswordHost::DecoyNote() const
{
    if (keys && keysProblem.isEmpty())
        return QString();
    const QString why = keysProblem.isEmpty() ? FixedTexts::Text(FixedTexts::Id::KeystrokesNeedX11) : keysProblem;
    return FixedTexts::Text(FixedTexts::Id::DecoysUnavailable).arg(why);
}

void PasswordHost::Configure(PasswordToolkit& kit) const
{
    kit.SetKeyInjector(keys, DecoyNote());
    kit.safetyFlags = safetyFlags;
    kit.SetDictionaryFolder(programFolder);
    Messages* m = &messages;
    // The captured pointers outlive this host, but the services they point to must outlive the
    // toolkit.
    kit.onCipherFailure = [m] { m->MsgUmbrixErrors(); };
    MessageBoxHost* b = &box;
    EventSounds* s = &sounds;
    kit.onDictionaryMissing = [b, s](const QString& path) {
        s->PlaySongMessage();
        b->Show(MessageBoxHost::Type::Warning, FixedTexts::Text(FixedTexts::Id::DictionaryMissing).arg(path),
                MessageBoxHost::Buttons::Ok);
    };
}

QString PasswordHost::KeyFileNote()
{
    return FixedTexts::Text(FixedTexts::Id::KeyFileHonest);
}
