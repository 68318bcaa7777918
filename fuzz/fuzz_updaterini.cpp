// libFuzzer target for "Updater.ini": any file gives settings without a crash, and settings that
// validate name an https server (or http where the file allows it) with the built-in key.
#include "fuzzsupport.h"

#include "updatesettings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString folder = Fuzz::FreshFolderWith(QStringLiteral("updater"), QLatin1String(UpdateSettings::IniFileName),
                                                 Fuzz::Bytes(data, size));
    const UpdateSettings settings = UpdateSettings::Load(folder, {});
    if (!settings.Validate().isEmpty())
        return 0;
    const QString scheme = settings.baseUrl.scheme();
    if (scheme != QLatin1String("https") && !(settings.allowHttp && scheme == QLatin1String("http")))
        std::abort();
    if (settings.PackageUrl().host() != settings.Host() || settings.publicKey != UpdateSettings::BuiltInPublicKey())
        std::abort();
    return 0;
}
