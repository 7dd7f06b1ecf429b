#pragma once

#include <QString>

// The stored form of an administrator's password: PBKDF2 with HMAC-SHA-256 over a random salt,
// written as "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in Base64), a text without
// ":" or ";" so that it fits the administrator list.
namespace PasswordHash {

constexpr int DefaultIterations = 100000;

// A new stored form of `password` with a fresh salt.
QString make(const QString& password, int iterations = DefaultIterations);

// Whether `password` gives `stored`; an empty password never passes. The comparison takes the same
// time wherever the hashes differ.
bool verify(const QString& password, const QString& stored);

// Whether `stored` has the form make() writes.
bool isStoredForm(const QString& stored);

} // namespace PasswordHash
