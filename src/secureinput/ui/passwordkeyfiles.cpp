/*
 * Writes the active field's password to a key file and reads a key file back into the password
 * field. The public entry points ask for a path through the host's chooseFile, then pass it to
 * WriteTo or ReadFrom. Both of these go through a KeyFile built lazily by Files(). Tell turns each
 * result into a sound and a message box, and stays silent on Ok and Ignored.
 */
#include "secureinput/ui/passwordkeyfiles.h"

#include "app/dictionaryfile.h"
#include "app/eventsounds.h"
#include "app/messageboxhost.h"
#include "app/messages.h"
#include "app/tmodulo1.h"
#include "crypto/randomsource.h"
#include "crypto/tdcp_blockcipher.h"
#include "crypto/tlbrijndael.h"
#include "foundation/fixedtexts.h"
#include "secureinput/ui/passwordtoolkit.h"
#include "secureinput/ui/taklledit.h"

#include <algorithm>

namespace {

// Only a save dialog gets a default file name; both kinds of dialog use the srd suffix and filter.
FileRequest KeyFileRequest(bool save, const QString& title, const QString& folder)
{
    FileRequest r;
    r.save = save;
    r.title = title;
    r.folder = folder;
    r.fileName = save ? QStringLiteral("miascheda") : QString();
    r.defaultSuffix = QStringLiteral("srd");
    r.filter = QStringLiteral("srd Files (*.srd)");
    return r;
}

} // namespace

// The host is held by value, but its references still point to the program's services, which must
// outlive this object.
PasswordKeyFiles::PasswordKeyFiles(PasswordToolkit& kit, PasswordHost host) : kit_(kit), c_(std::move(host)) {}

PasswordKeyFiles::~PasswordKeyFiles() = default;

KeyFile& PasswordKeyFiles::Files()
{
    // Built on first use and reused afterwards. lbrd_ and rijndael1_ are declared before files_,
    // so files_ is destroyed first.
    if (!files_) {
        // Components of its own: the key file re-keys them and nothing else relies on them.
        lbrd_ = std::make_unique<TLbRijndael>(cmCBC, ks256);
        rijndael1_ = std::make_unique<TDCP_rijndael>();
        // The host's secret is used when set; otherwise the built-in default is.
        const SecureBytes secret = c_.fileSecret ? *c_.fileSecret : ToSecure(AsBytes(std::string_view(TModulo1::kDefaultFileSecret)));
        files_ = std::make_unique<KeyFile>(*lbrd_, *rijndael1_, AsBytes(secret));
    }
    return *files_;
}

KeyFileResult PasswordKeyFiles::WriteKeyFile(QWidget* parent, const QString& title, bool partial)
{
    // Without an active field or a file chooser, nothing is shown: Tell ignores Ignored.
    if (kit_.ActiveField() == nullptr || !c_.chooseFile)
        return KeyFileResult::Ignored;
    TAklEdit* field = kit_.ActiveField();
    if (field->PasswordLength() == 0)
        return KeyFileResult::Ignored;
    // Remember the selection: the file dialog takes the focus.
    const int start = field->hasSelectedText() ? field->selectionStart() : -1;
    const int length = field->hasSelectedText() ? static_cast<int>(field->selectionLength()) : 0;
    const QString path = c_.chooseFile(parent, KeyFileRequest(true, title, c_.programFolder));
    if (path.isEmpty())
        return KeyFileResult::Ignored;
    if (start >= 0)
        field->setSelection(start, length);
    return WriteTo(path, partial);
}

KeyFileResult PasswordKeyFiles::WriteTo(const QString& path, bool partial)
{
    TAklEdit* field = kit_.ActiveField();
    SecureBytes password = field->Password();
    if (password.empty())
        return KeyFileResult::Ignored;
    if (partial && field->hasSelectedText()) {
        const auto start = static_cast<std::size_t>(std::max(0, field->selectionStart()));
        // Both the start and the count are clamped to the password's size. With 10 bytes, a
        // selection starting at 8 with length 5 takes 2 bytes.
        const auto count = std::min(static_cast<std::size_t>(field->selectionLength()), password.size() - std::min(start, password.size()));
        password = SecureBytes(password.begin() + static_cast<std::ptrdiff_t>(start),
                               password.begin() + static_cast<std::ptrdiff_t>(start + count));
    }
    RandomSource& random = RandomSource::System();
    // Two separate draws give different decoy words before and after the password.
    const QList<QByteArray> before = DictionaryFile::DrawWords(c_.programFolder, KeyFile::kDecoyWords, random);
    const QList<QByteArray> after = DictionaryFile::DrawWords(c_.programFolder, KeyFile::kDecoyWords, random);
    QString error;
    const KeyFileResult result = Files().WriteKeyFile(path, AsBytes(password), before, after, &error);
    // Writing passes the error text along, so a file that cannot be opened shows why.
    Tell(result, false, error);
    return result;
}

KeyFileResult PasswordKeyFiles::ReadKeyFile(QWidget* parent, const QString& title, bool partial)
{
    if (!c_.chooseFile)
        return KeyFileResult::Ignored;
    const QString path = c_.chooseFile(parent, KeyFileRequest(false, title, c_.programFolder));
    if (path.isEmpty())
        return KeyFileResult::Ignored;
    return ReadFrom(path, partial);
}

KeyFileResult PasswordKeyFiles::ReadFrom(const QString& path, bool partial)
{
    // A path without a key-file name is rejected silently.
    if (!KeyFile::HasKeyFileName(path))
        return KeyFileResult::Ignored;
    SecureBytes key;
    const KeyFileResult result = Files().ReadKeyFile(path, key);
    if (result != KeyFileResult::Ok) {
        // Read failures are shown without any error detail.
        Tell(result, true, QString());
        return result;
    }
    // While the toolkit reports Filling(), the key that was read is dropped.
    if (kit_.Filling())
        return KeyFileResult::Ignored;
    TAklEdit* field = kit_.PasswordField();
    const int held = field->PasswordLength();
    // For example, a field holding 30 plus a 15-character key exceeds kMaxLength, so the key
    // replaces the text instead.
    if (held + static_cast<int>(key.size()) > TAklEdit::kMaxLength)
        partial = false;
    SecureBytes password = partial ? field->Password() : SecureBytes();
    // The result here is Ok, and the field is left untouched.
    if (partial && key.empty())
        return result; // nothing to append: the field stays as it is
    // kept is the length of the text retained in front of the key; it is 0 when the key replaces
    // the text.
    const int kept = static_cast<int>(password.size());
    password.insert(password.end(), key.begin(), key.end());
    // The key goes in a character at a time, as every fill of a password field does.
    if (!kit_.FillPassword(std::move(password), kept)) {
        // A key longer than a field holds.
        Tell(KeyFileResult::NotAccepted, true, QString());
        // This is reported as a read failure, which has no detail text, with a fixed explanation
        // added.
        return KeyFileResult::NotAccepted;
    }
    return result;
}

void PasswordKeyFiles::Tell(KeyFileResult result, bool reading, const QString& error)
{
    // The message table row supplies both the sound and the box type; any detail follows after a
    // blank line.
    auto show = [this](Messages::Id id, const QString& detail) {
        const Messages::Row& row = Messages::RowOf(id);
        c_.sounds.Play(row.Sound);
        QString text = c_.messages.Text(id);
        if (!detail.isEmpty())
            text += QStringLiteral("\n\n") + detail;
        c_.box.Show(row.Box, text, MessageBoxHost::Buttons::Ok);
    };
    switch (result) {
    case KeyFileResult::Ok:
    case KeyFileResult::Ignored:
        return;
    case KeyFileResult::CannotOpenFile:
        show(Messages::Id::CannotOpenFile, reading ? QString() : error);
        return;
    case KeyFileResult::CannotPerform:
        show(Messages::Id::CannotPerform,
             FixedTexts::Text(FixedTexts::Id::KeyFileNotWritten).arg(error.isEmpty() ? QStringLiteral("?") : error));
        return;
    case KeyFileResult::NotAccepted:
        show(Messages::Id::FileNotAccepted, FixedTexts::Text(FixedTexts::Id::KeyFileNotAccepted));
        return;
    }
}
