/*
 * Makes and checks '$'-separated stored password forms. make draws a 16-byte salt from the system
 * generator and appends the PBKDF2 key. verify splits a stored form into rounds, salt and hash,
 * derives again with that salt and those rounds, and compares the two keys. split is the single
 * parser, so isStoredForm accepts exactly the forms verify can check.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>
#include <optional>

namespace PasswordHash {

namespace {
const QString prefix = QStringLiteral("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
// A stored form with more rounds than this is refused rather than run for minutes.
constexpr int MaxIterations = 10000000;

struct Parts
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<QByteArray> fromBase64(const QString& text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty field is refused even though it decodes cleanly to no bytes, so neither salt nor
    // hash can be blank.
    if (!decoded || text.isEmpty())
        return std::nullopt;
    return *decoded;
}

std::optional<Parts> split(const QString& stored)
{
    const QStringList fields = stored.split(QLatin1Char('$'));
    // Base64 never holds '$', so anything other than four fields, or a different prefix, is not a
    // form make() writes.
    if (fields.size() != 4 || fields[0] != prefix)
        return std::nullopt;
    Parts parts;
    bool ok = false;
    parts.iterations = fields[1].toInt(&ok);
    const auto salt = fromBase64(fields[2]);
    const auto hash = fromBase64(fields[3]);
    // The number of rounds must lie between 1 and MaxIterations, and the hash must have the 32
    // bytes derive produces. The salt may be any non-empty length.
    if (!ok || parts.iterations < 1 || parts.iterations > MaxIterations || !salt || !hash || hash->size() != HashBytes)
        return std::nullopt;
    parts.salt = *salt;
    parts.hash = *hash;
    return parts;
}

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              HashBytes);
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b)
{
    // Different lengths return at once; only the byte contents are compared without an early exit.
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
} // namespace

QString make(const QString& password, int iterations)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    // bounded(256) yields 0 to 255, a full byte each time.
    for (char& byte : salt)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return prefix + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(derive(password, salt, iterations).toBase64());
}

bool verify(const QString& password, const QString& stored)
{
    if (password.isEmpty())
        return false;
    const std::optional<Parts> parts = split(stored);
    return parts && equalInConstantTime(derive(password, parts->salt, parts->iterations), parts->hash);
}

bool isStoredForm(const QString& stored)
{
    return split(stored).has_value();
}

} // namespace PasswordHash
