/*
 * Seals and opens byte strings with AES-256-GCM, and hashes, authenticates, compares and draws
 * random bytes, through the OpenSSL function table that ssl() returns. seal() takes a fresh nonce
 * from randomBytes() and packs nonce, ciphertext and tag into one array, which open() cuts apart
 * by the same fixed sizes. A missing library throws wherever ssl() is reached. A failed OpenSSL
 * step throws too, except in open(), where it gives an empty optional.
 */
#include "platform/Crypto.h"

#include "platform/CryptoLibrary.h"

#include <memory>
#include <stdexcept>

namespace Crypto {

namespace {

// Every operation needs the library; without it nothing may look sealed or random.
const CryptoLibrary& ssl()
{
    const CryptoLibrary* library = CryptoLibrary::get();
    if (!library)
        throw std::runtime_error(("OpenSSL is not available: " + CryptoLibrary::loadError()).toStdString());
    return *library;
}

// Frees the context on every way out, a throw included; unique_ptr skips the deleter for a null
// context.
struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { ssl().cipher_ctx_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

unsigned char* bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

QByteArray seal(const QByteArray& plaintext, const QByteArray& key)
{
    // OpenSSL gets the key as a bare pointer and reads 32 bytes from it, so a shorter array would
    // be read past its end.
    if (key.size() != kKeySize)
        return {};
    const QByteArray nonce = randomBytes(kNonceSize);
    Context context(ssl().cipher_ctx_new());
    // GCM adds no padding, so the ciphertext is as long as the plaintext: 5 bytes seal to 12 + 5 +
    // 16 = 33.
    QByteArray ciphertext(plaintext.size(), Qt::Uninitialized);
    QByteArray tag(kTagSize, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce loaded. The tag exists only after the final step.
    const bool sealed =
        context
        && ssl().encrypt_init(context.get(), ssl().aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && ssl().cipher_ctx_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && ssl().encrypt_init(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1
        && ssl().encrypt_update(context.get(), bytes(ciphertext), &written, bytes(plaintext),
                             int(plaintext.size()))
               == 1
        && ssl().encrypt_final(context.get(), bytes(ciphertext) + written, &finalWritten) == 1
        && ssl().cipher_ctx_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, bytes(tag)) == 1;
    // Only an exhausted or broken OpenSSL gets here: failing loudly beats handing back
    // something that looks like a sealed box.
    if (!sealed)
        throw std::runtime_error("AES-GCM encryption failed");
    ciphertext.resize(written + finalWritten);
    return nonce + ciphertext + tag;
}

std::optional<QByteArray> open(const QByteArray& combined, const QByteArray& key)
{
    // The shortest valid input is 12 + 16 = 28 bytes, a sealed empty plaintext; it opens to an
    // empty array, which is not the same as no result.
    if (key.size() != kKeySize || combined.size() < kNonceSize + kTagSize)
        return std::nullopt;
    const QByteArray nonce = combined.left(kNonceSize);
    const QByteArray ciphertext = combined.mid(kNonceSize, combined.size() - kNonceSize - kTagSize);
    QByteArray tag = combined.right(kTagSize);

    Context context(ssl().cipher_ctx_new());
    QByteArray plaintext(ciphertext.size(), Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    const bool opened =
        context
        && ssl().decrypt_init(context.get(), ssl().aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && ssl().cipher_ctx_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && ssl().decrypt_init(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)) == 1
        && ssl().decrypt_update(context.get(), bytes(plaintext), &written, bytes(ciphertext),
                             int(ciphertext.size()))
               == 1
        && ssl().cipher_ctx_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag)) == 1
        // The tag is checked here: any changed byte, or the wrong key, fails.
        && ssl().decrypt_final(context.get(), bytes(plaintext) + written, &finalWritten) == 1;
    // decrypt_update has already written plaintext before the tag was checked, so on failure the
    // buffer must be dropped, not returned.
    if (!opened)
        return std::nullopt;
    plaintext.resize(written + finalWritten);
    return plaintext;
}

QByteArray sha256(const QByteArray& data)
{
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int length = 0;
    if (ssl().digest(data.constData(), size_t(data.size()), bytes(digest), &length, ssl().sha256(),
                   nullptr)
        != 1)
        throw std::runtime_error("SHA-256 failed");
    digest.resize(int(length));
    return digest;
}

QByteArray hmacSha256(const QByteArray& data, const QByteArray& key)
{
    // Sized for the largest digest OpenSSL has, then cut to the length that hmac reports.
    QByteArray mac(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (!ssl().hmac(ssl().sha256(), key.constData(), int(key.size()), bytes(data), size_t(data.size()), bytes(mac),
                    &length))
        throw std::runtime_error("HMAC-SHA256 failed");
    mac.resize(int(length));
    return mac;
}

bool equalInConstantTime(const QByteArray& a, const QByteArray& b)
{
    // Sizes are compared first because the library call reads a.size() bytes from both arrays; a
    // difference in length is therefore answered at once.
    return a.size() == b.size() && ssl().constant_time_compare(a.constData(), b.constData(), size_t(a.size())) == 0;
}

QByteArray randomBytes(int count)
{
    // Zero or a negative count gives an empty array without needing the library.
    if (count <= 0)
        return {};
    QByteArray data(count, Qt::Uninitialized);
    // Keys and nonces come from here: a failing generator must never yield zeros.
    if (ssl().rand_bytes(bytes(data), count) != 1)
        throw std::runtime_error("the random number generator failed");
    return data;
}

} // namespace Crypto
