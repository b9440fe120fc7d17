#include "crypto/Crypto.h"

#include <gcrypt.h>

#include <array>
#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#include <ntsecapi.h>
#else
#include <sys/random.h>
#endif

#include "base/ThreadCaches.h"

namespace kerrowan {
namespace {

int Algo(THashAlgorithm Algorithm) {
    switch (Algorithm) {
        case THashAlgorithm::Md5: return GCRY_MD_MD5;
        case THashAlgorithm::Sha1: return GCRY_MD_SHA1;
        case THashAlgorithm::Sha224: return GCRY_MD_SHA224;
        case THashAlgorithm::Sha256: return GCRY_MD_SHA256;
        case THashAlgorithm::Sha384: return GCRY_MD_SHA384;
        case THashAlgorithm::Sha512: return GCRY_MD_SHA512;
    }
    return GCRY_MD_NONE;
}

// Keys live in ordinary memory like every other byte the program holds, so
// the library's secure memory (and its warnings) is not set up.
bool Started() {
    static const bool Ready = [] {
        if (gcry_check_version(GCRYPT_VERSION) == nullptr) return false;
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    return Ready;
}

// The last few keys a thread used, each with a library handle that holds
// it set: a handle opened and keyed costs far more than one used again (a
// receiver sees the same few users' keys on every message), and a handle
// serves one thread at a time, so each thread has its own.
template <typename THandle, void (*CloseHandle)(THandle)>
class TKeyedHandles {
public:
    TKeyedHandles() = default;
    TKeyedHandles(const TKeyedHandles&) = delete;
    TKeyedHandles& operator=(const TKeyedHandles&) = delete;
    ~TKeyedHandles() {
        for (TSlot& Slot : Slots)
            if (Slot.Handle != nullptr) CloseHandle(Slot.Handle);
    }
    // The handle kept for Kind and Key; null when none is.
    THandle Find(int Kind, std::string_view Key) {
        for (TSlot& Slot : Slots)
            if (Slot.Handle != nullptr && Slot.Kind == Kind && Slot.Key == Key) return Slot.Handle;
        return nullptr;
    }
    // Keeps Handle, already keyed, in place of the one kept longest.
    void Keep(int Kind, std::string_view Key, THandle Handle) {
        TSlot& Slot = Slots[Next];
        Next = (Next + 1) % Slots.size();
        if (Slot.Handle != nullptr) CloseHandle(Slot.Handle);
        Slot = {Kind, std::string(Key), Handle};
    }

private:
    struct TSlot {
        int Kind = 0;
        std::string Key;
        THandle Handle = nullptr;
    };
    std::array<TSlot, 8> Slots;
    size_t Next = 0;
};

void CloseMd(gcry_md_hd_t Handle) { gcry_md_close(Handle); }
void CloseCipher(gcry_cipher_hd_t Handle) { gcry_cipher_close(Handle); }

// A keyed handle for one use: this thread's kept one, or, where threads
// keep none, one of this use's own, closed with it.
template <typename THandle, void (*CloseHandle)(THandle)>
struct TUse {
    THandle Handle = nullptr;
    bool Owned = false;
    TUse(THandle Handle, bool Owned) : Handle(Handle), Owned(Owned) {}
    ~TUse() {
        if (Owned && Handle != nullptr) CloseHandle(Handle);
    }
    TUse(const TUse&) = delete;
    TUse& operator=(const TUse&) = delete;
};
using TCipherUse = TUse<gcry_cipher_hd_t, CloseCipher>;
using THmacUse = TUse<gcry_md_hd_t, CloseMd>;

// This thread's kept handles of a kind, or none where threads keep none.
template <typename THandle, void (*CloseHandle)(THandle)>
TKeyedHandles<THandle, CloseHandle>* ThisThreadsHandles() {
    if constexpr (ThreadCaches) {
        thread_local TKeyedHandles<THandle, CloseHandle> Kept;
        return &Kept;
    } else {
        return nullptr;
    }
}

// A cipher handle of Algorithm and CipherMode keyed with Key.
TCipherUse KeyedCipher(int Algorithm, int CipherMode, std::string_view Key) {
    auto* Kept = ThisThreadsHandles<gcry_cipher_hd_t, CloseCipher>();
    const int Kind = Algorithm * 16 + CipherMode;
    if (Kept != nullptr)
        if (gcry_cipher_hd_t Found = Kept->Find(Kind, Key)) return {Found, false};
    gcry_cipher_hd_t Handle = nullptr;
    if (gcry_cipher_open(&Handle, Algorithm, CipherMode, 0) != 0) return {nullptr, false};
    if (gcry_cipher_setkey(Handle, Key.data(), Key.size()) != 0) {
        gcry_cipher_close(Handle);
        return {nullptr, false};
    }
    if (Kept == nullptr) return {Handle, true};
    Kept->Keep(Kind, Key, Handle);
    return {Handle, false};
}

// An HMAC handle of Algorithm keyed with Key and reset.
THmacUse KeyedHmac(int Algorithm, std::string_view Key) {
    auto* Kept = ThisThreadsHandles<gcry_md_hd_t, CloseMd>();
    if (Kept != nullptr) {
        if (gcry_md_hd_t Found = Kept->Find(Algorithm, Key)) {
            // A reset HMAC handle keeps its key.
            gcry_md_reset(Found);
            return {Found, false};
        }
    }
    gcry_md_hd_t Handle = nullptr;
    if (gcry_md_open(&Handle, Algorithm, GCRY_MD_FLAG_HMAC) != 0) return {nullptr, false};
    if (gcry_md_setkey(Handle, Key.data(), Key.size()) != 0) {
        gcry_md_close(Handle);
        return {nullptr, false};
    }
    if (Kept == nullptr) return {Handle, true};
    Kept->Keep(Algorithm, Key, Handle);
    return {Handle, false};
}

// One pass of a cipher over Data; Encrypting picks the direction.
bool Cipher(bool Encrypting, TCipherMode Mode, std::string_view Key, std::string_view Iv, std::string_view Data,
            std::string& Out) {
    Out.clear();
    int Algorithm = GCRY_CIPHER_DES;
    int CipherMode = GCRY_CIPHER_MODE_CBC;
    size_t IvSize = 8;
    if (Mode == TCipherMode::DesCbc) {
        if (Key.size() != 8 || Data.size() % 8 != 0) return false;
    } else {
        CipherMode = GCRY_CIPHER_MODE_CFB;
        IvSize = 16;
        switch (Key.size()) {
            case 16: Algorithm = GCRY_CIPHER_AES128; break;
            case 24: Algorithm = GCRY_CIPHER_AES192; break;
            case 32: Algorithm = GCRY_CIPHER_AES256; break;
            default: return false;
        }
    }
    if (Iv.size() != IvSize || !Started()) return false;
    const TCipherUse Use = KeyedCipher(Algorithm, CipherMode, Key);
    const gcry_cipher_hd_t Handle = Use.Handle;
    if (Handle == nullptr) return false;
    std::string Result(Data.size(), '\0');
    const bool Done =
        gcry_cipher_setiv(Handle, Iv.data(), Iv.size()) == 0 &&
        (Data.empty() ||
         (Encrypting ? gcry_cipher_encrypt(Handle, Result.data(), Result.size(), Data.data(), Data.size())
                     : gcry_cipher_decrypt(Handle, Result.data(), Result.size(), Data.data(), Data.size())) == 0);
    if (Done) Out = std::move(Result);
    return Done;
}

// Fills Bytes from the system's generator; false where it gave none.
bool SystemRandom(char* Bytes, size_t Count) {
#ifdef _WIN32
    return RtlGenRandom(Bytes, static_cast<ULONG>(Count)) != FALSE;
#else
    while (Count > 0) {
        const ssize_t Got = getrandom(Bytes, Count, 0);
        if (Got < 0 && errno == EINTR) continue;
        if (Got <= 0) return false;
        Bytes += Got;
        Count -= static_cast<size_t>(Got);
    }
    return true;
#endif
}

}  // namespace

// An open digest or HMAC handle, closed however its owner leaves.
struct THasher::TState {
    TState(THashAlgorithm Algorithm, unsigned Flags) : Algorithm(Algorithm) {
        if (Started() && gcry_md_open(&Handle, Algo(Algorithm), Flags) != 0) Handle = nullptr;
    }
    ~TState() {
        if (Handle != nullptr) gcry_md_close(Handle);
    }
    TState(const TState&) = delete;
    TState& operator=(const TState&) = delete;
    std::string Read() const {
        const unsigned char* Bytes = Handle == nullptr ? nullptr : gcry_md_read(Handle, Algo(Algorithm));
        return Bytes == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(Bytes), DigestSize(Algorithm));
    }
    gcry_md_hd_t Handle = nullptr;
    THashAlgorithm Algorithm;
};

size_t DigestSize(THashAlgorithm Algorithm) {
    switch (Algorithm) {
        case THashAlgorithm::Md5: return 16;
        case THashAlgorithm::Sha1: return 20;
        case THashAlgorithm::Sha224: return 28;
        case THashAlgorithm::Sha256: return 32;
        case THashAlgorithm::Sha384: return 48;
        case THashAlgorithm::Sha512: return 64;
    }
    return 0;
}

THasher::THasher(THashAlgorithm Algorithm) : State(std::make_unique<TState>(Algorithm, 0)) {}

THasher::~THasher() = default;

void THasher::Write(std::string_view Data) {
    if (State->Handle != nullptr) gcry_md_write(State->Handle, Data.data(), Data.size());
}

std::string THasher::Final() { return State->Read(); }

std::string Digest(THashAlgorithm Algorithm, std::string_view Data) {
    THasher Hasher(Algorithm);
    Hasher.Write(Data);
    return Hasher.Final();
}

std::string Hmac(THashAlgorithm Algorithm, std::string_view Key, std::string_view Data) {
    if (!Started()) return {};
    const THmacUse Use = KeyedHmac(Algo(Algorithm), Key);
    const gcry_md_hd_t Handle = Use.Handle;
    if (Handle == nullptr) return {};
    gcry_md_write(Handle, Data.data(), Data.size());
    const unsigned char* Bytes = gcry_md_read(Handle, Algo(Algorithm));
    return Bytes == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(Bytes), DigestSize(Algorithm));
}

bool Encrypt(TCipherMode Mode, std::string_view Key, std::string_view Iv, std::string_view Data, std::string& Out) {
    return Cipher(true, Mode, Key, Iv, Data, Out);
}

bool Decrypt(TCipherMode Mode, std::string_view Key, std::string_view Iv, std::string_view Data, std::string& Out) {
    return Cipher(false, Mode, Key, Iv, Data, Out);
}

// The system's generator, so that the library's own is never started: once
// it is, the library stirs it each time a hash or cipher handle is opened.
std::string RandomBytes(size_t Count) {
    std::string Bytes(Count, '\0');
    if (Count != 0 && !SystemRandom(Bytes.data(), Count) && Started())
        gcry_randomize(Bytes.data(), Count, GCRY_STRONG_RANDOM);
    return Bytes;
}

}  // namespace kerrowan
