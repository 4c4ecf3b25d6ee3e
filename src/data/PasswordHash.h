#pragma once

#include <QString>

// Passwords of UTILIZATORI: Argon2id hashes of the upper-cased password, so that the password
// still matches whatever its letter case, as users have always typed it.
class PasswordHash {
public:
    // The storable hash ("$argon2id$..."); throws TvError when hashing fails (out of memory).
    static QString hash(const QString &plain);
    // True when plain, upper-cased, matches stored. A stored value that is not a hash (empty,
    // Null, a plain-text password) never matches.
    static bool verify(const QString &plain, const QString &stored);
    // True when stored looks like a hash this class made.
    static bool isHash(const QString &stored);
};
