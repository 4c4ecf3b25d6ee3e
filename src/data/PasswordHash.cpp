/*
 * Hashes and checks passwords in libsodium's Argon2id string format, upper-casing and UTF-8
 * encoding the text first so that hash and verify both see the same bytes.
 */
#include "PasswordHash.h"

#include "TvError.h"

#include <QByteArray>
#include <sodium.h>

namespace {

void initSodium()
{
    // The static runs sodium_init once per process, but its result is checked on every call, so a
    // failed start throws each time.
    static const int rc = sodium_init();
    if (rc < 0)
        throw TvError(-1, QStringLiteral("Biblioteca de criptare nu poate fi initializata"));
}

QByteArray normalized(const QString &plain)
{
    return plain.toUpper().toUtf8();
}

}

QString PasswordHash::hash(const QString &plain)
{
    initSodium();
    const QByteArray bytes = normalized(plain);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw TvError(7, QStringLiteral("Memorie insuficienta pentru calculul parolei"));
    return QString::fromLatin1(out);
}

bool PasswordHash::isHash(const QString &stored)
{
    // Beyond the prefix, the length must leave room for the terminating zero within the library's
    // STRBYTES buffer.
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))
           && stored.size() < int(crypto_pwhash_STRBYTES);
}

bool PasswordHash::verify(const QString &plain, const QString &stored)
{
    if (!isHash(stored))
        return false;
    initSodium();
    const QByteArray hashText = stored.toLatin1();
    const QByteArray bytes = normalized(plain);
    return crypto_pwhash_str_verify(hashText.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}
