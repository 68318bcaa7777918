#pragma once

#include <botan/secmem.h>

#include <QChar>
#include <QString>

// Tells the decoy keystrokes of an anti-keylogger field from the user's own keys by what they
// are, not by how many arrive. The field announces each burst it injects (the characters the
// injected keys produce, in order); the burst comes back as one run among the real keys. A
// character that could be the start of the run is held until it is known: when the whole run
// has arrived it is dropped, and every character that turns out not to belong to it is handed
// on as typed, in typing order. So a real key typed before or after a burst is never lost nor
// reordered, and no decoy is ever kept. An announced burst that does not arrive within the
// timeout is forgotten together with what is held for it.
class DecoyFilter {
public:
    using Characters = Botan::secure_vector<char16_t>;

    explicit DecoyFilter(int timeoutMs = 1500) : timeoutMs_(timeoutMs) {}

    // A burst was injected at nowMs. Decoys are typed as plain keys, so letters arrive small.
    void Expect(const QString& burst, qint64 nowMs);
    bool Pending() const { return !expected_.isEmpty(); }

    // A character key arrived; returns the real characters now known, in typing order.
    Characters Arrived(QChar c, qint64 nowMs);
    // A key that is no decoy arrived (an editing or a moving key): what is held was typed.
    Characters Release();
    // The field lost the focus: the rest of the burst goes elsewhere; forget it.
    void Forget();
    // Forgets a burst that is overdue; true when it did.
    bool Expire(qint64 nowMs);

private:
    QString expected_;
    Characters held_;
    qint64 since_ = 0;
    int timeoutMs_;
};
