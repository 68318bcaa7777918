#pragma once

#include "card/sessionkeys.h"

#include <atomic>

// Every record's clear password in record order, as SessionKeys::VisitClearPasswords hands them,
// decrypted with a cipher the caller has keyed (null: none decrypts), so that a worker may run it
// with an instance of its own. False when a stop asked for ended it early.
bool VisitClearPasswordsWith(const QList<EntryRecord>& records, const TLbRijndael* cipher,
                             const SessionKeys::ClearVisitor& visit, const std::atomic<bool>* stop = nullptr);
