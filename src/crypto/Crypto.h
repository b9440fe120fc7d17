// The cryptography SNMPv3 needs, and nothing more: digests, HMAC, DES-CBC,
// AES-CFB128 and random bytes. The one place in the program that calls the
// crypto library (libgcrypt, on every target) or the system's generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kerrowan {

enum class THashAlgorithm : uint8_t { Md5, Sha1, Sha224, Sha256, Sha384, Sha512 };

size_t DigestSize(THashAlgorithm Algorithm);

// A digest of data given in pieces.
class THasher {
public:
    explicit THasher(THashAlgorithm Algorithm);
    ~THasher();
    THasher(const THasher&) = delete;
    THasher& operator=(const THasher&) = delete;
    void Write(std::string_view Data);
    // The digest of everything written; the hasher is done with.
    std::string Final();

    // The library's handle, known only where the library is called.
    struct TState;

private:
    std::unique_ptr<TState> State;
};

std::string Digest(THashAlgorithm Algorithm, std::string_view Data);
// Each thread keeps its handles of the last few keys it used with HMAC or a
// cipher, so that a key used again costs no set-up.
std::string Hmac(THashAlgorithm Algorithm, std::string_view Key, std::string_view Data);

enum class TCipherMode : uint8_t {
    DesCbc,  // 8-octet key and IV; whole 8-octet blocks
    AesCfb,  // 16-, 24- or 32-octet key (AES-128/192/256), 16-octet IV, 128-bit feedback
};

// Encrypts or decrypts Data into Out; false, with Out empty, when the key or
// IV is not of the mode's size, DES-CBC data is not whole blocks, or the
// library refuses (a weak DES key, say).
bool Encrypt(TCipherMode Mode, std::string_view Key, std::string_view Iv, std::string_view Data, std::string& Out);
bool Decrypt(TCipherMode Mode, std::string_view Key, std::string_view Iv, std::string_view Data, std::string& Out);

// Octets from the system's strong random generator.
std::string RandomBytes(size_t Count);

}  // namespace kerrowan
