/*
 * Sets up and reads the masked master-key line edits. A validator refuses text that Windows-1252
 * cannot encode, so Read can always turn the text into those bytes. Read copies them into
 * SecureBytes and then wipes the temporary array.
 */
#include "card/ui/masterkeyfield.h"

#include "crypto/securebytes.h"
#include "foundation/cp1252codec.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// Refuses characters a Windows-1252 key cannot hold.
class Cp1252Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Checked on each edit, so an Invalid answer makes the line edit reject that change.
        return Cp1252Codec::CanEncode(input) ? Acceptable : Invalid;
    }
};

} // namespace

void MasterKeyField::Prepare(QLineEdit* field)
{
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(kMaxLength);
    // The validator is parented to the field and is deleted with it.
    field->setValidator(new Cp1252Validator(field));
    field->setContextMenuPolicy(Qt::NoContextMenu);
}

SecureBytes MasterKeyField::Read(const QLineEdit* field)
{
    QByteArray bytes = Cp1252Codec::Encode(field->text());
    SecureBytes key(bytes.begin(), bytes.end());
    SecureWipe(bytes);
    return key;
}

void MasterKeyField::Wipe(QLineEdit* field)
{
    field->setText(QString()); // also forgets the undo history
    field->setModified(false);
}

QString MasterKeyField::CapsLockWarning()
{
    return QStringLiteral("Attenzione: il tasto Bloc Maiusc (Caps Lock) \u00e8 attivo");
}
