/*
 * Pins down the Crypto functions from outside: seal and open as a round trip, then hashes, MACs
 * and random bytes. A sealed message is nonce, ciphertext and tag in that order, and the tests
 * rely on that layout to pick which byte to damage. Failure is reported through the return value,
 * an empty array from seal and no value from open.
 */
#include "platform/Crypto.h"

#include <gtest/gtest.h>

namespace {

const QByteArray kKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"
                                            "101112131415161718191a1b1c1d1e1f");

} // namespace

TEST(Crypto, SealedDataOpensAgainWithTheSameKey)
{
    // The buffer may start uninitialized because the loop writes each of its 5242883 bytes.
    QByteArray large(5 * 1024 * 1024 + 3, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char(i * 31 + 7);
    for (const QByteArray& plaintext : {QByteArray(), QByteArray("sk-secret-token"), large}) {
        SCOPED_TRACE(plaintext.size());
        const QByteArray sealed = Crypto::seal(plaintext, kKey);
        ASSERT_EQ(sealed.size(), Crypto::kNonceSize + plaintext.size() + Crypto::kTagSize);
        // An empty array counts as contained in any QByteArray, so the check would fail for the
        // empty plaintext.
        if (!plaintext.isEmpty()) {
            EXPECT_FALSE(sealed.contains(plaintext.left(16)));
        }
        const std::optional<QByteArray> opened = Crypto::open(sealed, kKey);
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(*opened, plaintext);
    }
}

TEST(Crypto, EverySealUsesAFreshNonce)
{
    const QByteArray first = Crypto::seal("same", kKey);
    const QByteArray second = Crypto::seal("same", kKey);
    EXPECT_NE(first.left(Crypto::kNonceSize), second.left(Crypto::kNonceSize));
    EXPECT_NE(first, second);
}

TEST(Crypto, AnyChangedByteOrWrongKeyFailsToOpen)
{
    const QByteArray sealed = Crypto::seal("the plaintext", kKey);
    // The body is 13 bytes long, so offset 3 lies inside it; the other entries hit both ends of
    // the nonce and of the tag.
    const struct {
        const char* part;
        qsizetype index;
    } flips[] = {{"nonce", 0},
                 {"nonce end", Crypto::kNonceSize - 1},
                 {"body", Crypto::kNonceSize + 3},
                 {"tag", sealed.size() - Crypto::kTagSize},
                 {"tag end", sealed.size() - 1}};
    for (const auto& flip : flips) {
        SCOPED_TRACE(flip.part);
        QByteArray tampered = sealed;
        // Flips a single bit, the smallest change there is.
        tampered[flip.index] = char(tampered[flip.index] ^ 0x01);
        EXPECT_FALSE(Crypto::open(tampered, kKey).has_value());
    }

    QByteArray otherKey = kKey;
    otherKey[0] = char(otherKey[0] ^ 0x80);
    EXPECT_FALSE(Crypto::open(sealed, otherKey).has_value());
    EXPECT_FALSE(Crypto::open(sealed.left(sealed.size() - 1), kKey).has_value());
    EXPECT_FALSE(Crypto::open(sealed + 'x', kKey).has_value());
    // One byte less than a sealed empty plaintext, which is the shortest valid input.
    EXPECT_FALSE(Crypto::open(sealed.left(Crypto::kNonceSize + Crypto::kTagSize - 1), kKey).has_value());
    EXPECT_FALSE(Crypto::open(QByteArray(), kKey).has_value());
}

TEST(Crypto, KeysOfTheWrongSizeAreRefused)
{
    // An empty result can only mean refusal, since sealing even an empty plaintext yields a nonce
    // and a tag.
    EXPECT_TRUE(Crypto::seal("text", kKey.left(16)).isEmpty());
    EXPECT_TRUE(Crypto::seal("text", kKey + 'x').isEmpty());
    EXPECT_FALSE(Crypto::open(Crypto::seal("text", kKey), kKey.left(31)).has_value());
}

TEST(Crypto, Sha256MatchesKnownVectors)
{
    EXPECT_EQ(Crypto::sha256(QByteArray()).toHex(),
              QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(Crypto::sha256("abc").toHex(),
              QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(Crypto, HmacSha256MatchesKnownVectorsAndComparesWhole)
{
    // RFC 4231, test cases 1 and 2.
    EXPECT_EQ(Crypto::hmacSha256("Hi There", QByteArray(20, '\x0b')).toHex(),
              QByteArray("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"));
    const QByteArray mac = Crypto::hmacSha256("what do ya want for nothing?", "Jefe");
    EXPECT_EQ(mac.toHex(), QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));

    EXPECT_TRUE(Crypto::equalInConstantTime(mac, QByteArray(mac)));
    QByteArray changed = mac;
    // Index 31 is the last of the 32 bytes, so a comparison that stopped early would miss the
    // change.
    changed[31] = char(changed[31] ^ 0x01);
    EXPECT_FALSE(Crypto::equalInConstantTime(mac, changed));
    EXPECT_FALSE(Crypto::equalInConstantTime(mac, mac.left(31)));
    EXPECT_FALSE(Crypto::equalInConstantTime(mac, QByteArray()));
}

TEST(Crypto, RandomBytesHaveTheAskedLengthAndDiffer)
{
    EXPECT_EQ(Crypto::randomBytes(32).size(), 32);
    EXPECT_TRUE(Crypto::randomBytes(0).isEmpty());
    // Two equal draws of 256 random bits are too unlikely to make this fail by chance.
    EXPECT_NE(Crypto::randomBytes(32), Crypto::randomBytes(32));
}
