#pragma once

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <QString>

// OpenSSL's libcrypto, opened on the first sealed box, digest or random key instead of
// at program start: a large library with many relocations, which the loader would
// otherwise map and bind before the first frame though the window uses none of it.
// Opening is thread-safe and happens once; the entry points are those Crypto uses.
struct CryptoLibrary {
    decltype(&::EVP_CIPHER_CTX_new) cipher_ctx_new;
    decltype(&::EVP_CIPHER_CTX_free) cipher_ctx_free;
    decltype(&::EVP_CIPHER_CTX_ctrl) cipher_ctx_ctrl;
    decltype(&::EVP_EncryptInit_ex) encrypt_init;
    decltype(&::EVP_EncryptUpdate) encrypt_update;
    decltype(&::EVP_EncryptFinal_ex) encrypt_final;
    decltype(&::EVP_DecryptInit_ex) decrypt_init;
    decltype(&::EVP_DecryptUpdate) decrypt_update;
    decltype(&::EVP_DecryptFinal_ex) decrypt_final;
    decltype(&::EVP_aes_256_gcm) aes_256_gcm;
    decltype(&::EVP_sha256) sha256;
    decltype(&::EVP_Digest) digest;
    decltype(&::HMAC) hmac;
    decltype(&::CRYPTO_memcmp) constant_time_compare;
    decltype(&::RAND_bytes) rand_bytes;

    // The library, or null when it could not be opened (then loadError() says why).
    static const CryptoLibrary* get();
    static QString loadError();
};
