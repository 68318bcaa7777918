#include "crypto/securebytes.h"

#include <botan/mem_ops.h>

#include <QtGlobal>

void SecureWipe(QByteArray& a)
{
    // Only a buffer this array owns alone is overwritten: a shared one still serves its other
    // holders, and detaching would merely wipe a fresh copy.
    if (a.isDetached() && a.capacity() > 0) {
        a.resize(a.capacity());
        Botan::secure_scrub_memory(a.data(), static_cast<std::size_t>(a.size()));
        a.resize(0); // keeps the zeroed buffer for reuse
    } else {
        a.clear();
    }
}

void SecureWipe(QString& s)
{
    if (s.isDetached() && s.capacity() > 0) {
        s.resize(s.capacity());
        Botan::secure_scrub_memory(s.data(), static_cast<std::size_t>(s.size()) * sizeof(QChar));
        s.resize(0);
    } else {
        s.clear();
    }
}

void SetUpSecretPool()
{
    const bool sizeGiven = !qEnvironmentVariableIsEmpty("BOTAN_MLOCK_POOL_SIZE");
    if (!sizeGiven)
        qputenv("BOTAN_MLOCK_POOL_SIZE", "128");
    SecureBytes(1).clear(); // the pool is set up at the first secure allocation
    if (!sizeGiven)
        qunsetenv("BOTAN_MLOCK_POOL_SIZE");
}
