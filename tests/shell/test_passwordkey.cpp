// The key derivation behind the stored maintenance password: PBKDF2 with
// HMAC-SHA256, checked against the published vectors and against Qt
// Network's implementation, which earlier builds stored their keys with
// (so a key stored then still opens).
#include "shell/password.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* name;
    QByteArray password;
    QByteArray salt;
    int rounds;
    int keyBytes;
    QByteArray hexKey;  // empty: compared with Qt Network's result only
};

const KeyCase kCases[] = {
    // RFC 7914, section 11 (two blocks each).
    {"rfc7914 one round", "passwd", "salt", 1, 64,
     "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
     "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    {"rfc7914 80000 rounds", "Password", "NaCl", 80000, 64,
     "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
     "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
    // What the program stores: 100000 rounds, 6 bytes of salt, 7 of key.
    {"program's key", QByteArray("kältemittel"), QByteArray::fromHex("a1b2c3d4e5f6"), 100000, 7, {}},
    {"empty password", QByteArray(), QByteArray::fromHex("000102030405"), 3, 7, {}},
    {"key of one block exactly", "x", "y", 2, 32, {}},
};

TEST(PasswordKey, Pbkdf2HmacSha256MatchesTheVectorsAndQtNetwork)
{
    for (const KeyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QByteArray key = pbkdf2HmacSha256(c.password, c.salt, c.rounds, c.keyBytes);
        EXPECT_EQ(key.size(), c.keyBytes);
        if (!c.hexKey.isEmpty()) {
            EXPECT_EQ(key.toHex().toStdString(), c.hexKey.toStdString());
        }
        const QByteArray qt =
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, c.password, c.salt, c.rounds, c.keyBytes);
        EXPECT_EQ(key.toHex().toStdString(), qt.toHex().toStdString());
    }
}

}  // namespace
