/*
 * Fills a table of OpenSSL function pointers by symbol name and hands it out through get(), with
 * loadError() giving the error text. Both go through loaded(), whose static objects are built at
 * the first call, once even when several threads arrive together.
 */
#include "platform/CryptoLibrary.h"

#include "platform/LazyLibrary.h"

namespace {

bool resolveAll(LazyLibrary& library, CryptoLibrary& a)
{
    // The chain stops at the first symbol that does not resolve and returns false, so a partly
    // filled table counts as a failure.
    return library.resolve("EVP_CIPHER_CTX_new", a.cipher_ctx_new)
           && library.resolve("EVP_CIPHER_CTX_free", a.cipher_ctx_free)
           && library.resolve("EVP_CIPHER_CTX_ctrl", a.cipher_ctx_ctrl)
           && library.resolve("EVP_EncryptInit_ex", a.encrypt_init)
           && library.resolve("EVP_EncryptUpdate", a.encrypt_update)
           && library.resolve("EVP_EncryptFinal_ex", a.encrypt_final)
           && library.resolve("EVP_DecryptInit_ex", a.decrypt_init)
           && library.resolve("EVP_DecryptUpdate", a.decrypt_update)
           && library.resolve("EVP_DecryptFinal_ex", a.decrypt_final)
           && library.resolve("EVP_aes_256_gcm", a.aes_256_gcm) && library.resolve("EVP_sha256", a.sha256)
           && library.resolve("EVP_Digest", a.digest) && library.resolve("HMAC", a.hmac)
           && library.resolve("CRYPTO_memcmp", a.constant_time_compare)
           && library.resolve("RAND_bytes", a.rand_bytes);
}

const LazyApi<CryptoLibrary>& loaded()
{
    // Never unloaded: OpenSSL keeps global state for the life of the process.
    static LazyLibrary library(QStringLiteral("crypto"), 3);
    // Must stay below the library object, which it takes at construction.
    static const LazyApi<CryptoLibrary> once(library, resolveAll);
    return once;
}

} // namespace

const CryptoLibrary* CryptoLibrary::get()
{
    return loaded().get();
}

QString CryptoLibrary::loadError()
{
    return loaded().error();
}
