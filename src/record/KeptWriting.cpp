// What is kept, written out: the lines of every datagram and note as text,
// or every datagram as a capture file; and of the datagrams chosen.
#include "record/Kept.h"

#include "base/Counted.h"
#include "net/Capture.h"

namespace kerrowan {

bool TKept::WriteText(const TWrite& Write) const {
    // Last is fixed once, and each round of NextFew below gets the same bound, so datagrams that
    // come during the writing do not move the end. The lock is let go before the first call of
    // Write.
    uint64_t Last = 0, LetGo = 0;
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        Last = Next - 1;
        LetGo = Dropped;
    }
    bool First = true;
    std::string Chunk;
    // Gathers lines until 65536 bytes are there, then hands them on; false means that Write
    // failed. The blank line goes before an item, not after it, so none stands at the start of the
    // text: items of lines a, b and then c give a, b, blank, c. A Joined item follows the one
    // before it without the blank.
    const auto Put = [&](const TLines& Lines, bool Joined) {
        if (!First && !Joined) Chunk += "\n";
        First = false;
        for (const std::string& Line : Lines) Chunk.append(Line).append("\n");
        if (Chunk.size() < 65536) return true;
        const bool Written = Write(Chunk);
        Chunk.clear();
        return Written;
    };
    if (LetGo > 0 && !Put({ForgottenLine() + " " + Counted(LetGo) + " older ones are not in this file."}, false))
        return false;
    uint64_t After = 0;
    for (bool More = true; More;) {
        std::vector<TTaken> Datagrams;
        std::vector<TNote> Notes;
        More = NextFew(After, Last, Datagrams, Notes);
        auto Note = Notes.begin();
        for (const TTaken& Datagram : Datagrams) {
            // A merge by number: a note with Before 5 comes after datagram 4 and ahead of datagram
            // 5. The iterator is not set back between datagrams, so no note is written twice.
            for (; Note != Notes.end() && Note->Before <= Datagram.Number; ++Note)
                if (!Put(Note->Lines, Note->Joined)) return false;
            if (!Put(KeptLines(Datagram), false)) return false;
        }
        // Notes beyond the batch's last datagram go out now, as the next round starts with new
        // vectors.
        for (; Note != Notes.end(); ++Note)
            if (!Put(Note->Lines, Note->Joined)) return false;
    }
    return Chunk.empty() || Write(Chunk);
}

bool TKept::WriteCapture(const TWrite& Write) const {
    uint64_t Last = 0;
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        Last = Next - 1;
    }
    // The header opens the first chunk, so it stands ahead of the packets and is there even when
    // no datagram is.
    std::string Chunk = CaptureHeader();
    uint64_t After = 0;
    for (bool More = true; More;) {
        std::vector<TTaken> Datagrams;
        std::vector<TNote> Notes;
        More = NextFew(After, Last, Datagrams, Notes);
        for (const TTaken& Datagram : Datagrams) {
            Chunk += CapturePacket({Datagram.Datagram, Datagram.Sender, Datagram.Local, Datagram.At});
            if (Chunk.size() < 65536) continue;
            if (!Write(Chunk)) return false;
            Chunk.clear();
        }
    }
    return Chunk.empty() || Write(Chunk);
}

namespace {

// Writes in chunks of about 64 KiB, and what is left at the end.
class TChunks {
public:
    explicit TChunks(const TKept::TWrite& Write) : Write(Write) {}
    // The part is added whole before the size is looked at, so it is not split between two calls
    // of Write: 65000 bytes held and 1000 more go out as one chunk of 66000.
    bool Put(std::string_view Part) {
        Chunk.append(Part);
        if (Chunk.size() < 65536) return true;
        const bool Written = Write(Chunk);
        Chunk.clear();
        return Written;
    }
    // Has to be called at the end, since no destructor writes what is left.
    bool Done() { return Chunk.empty() || Write(Chunk); }

private:
    const TKept::TWrite& Write;
    std::string Chunk;
};

}  // namespace

bool TKept::WriteTextOf(const std::vector<uint64_t>& Numbers, const TWrite& Write, size_t Most, size_t* Written) const {
    TChunks Out(Write);
    size_t Count = 0;
    if (Written != nullptr) *Written = 0;
    for (const uint64_t Number : Numbers) {
        TTaken Datagram;
        if (Count >= Most) break;
        // A number no longer found is skipped and does not count towards Most: 3, 9, 4 with 9 gone
        // and Most 2 still gives two datagrams.
        if (!Find(Number, Datagram)) continue;
        std::string Text = Count++ > 0 ? "\n" : "";
        for (const std::string& Line : KeptLines(Datagram)) Text.append(Line).append("\n");
        if (Written != nullptr) *Written = Count;
        if (!Out.Put(Text)) return false;
    }
    return Out.Done();
}

bool TKept::WriteCaptureOf(const std::vector<uint64_t>& Numbers, const TWrite& Write) const {
    TChunks Out(Write);
    if (!Out.Put(CaptureHeader())) return false;
    for (const uint64_t Number : Numbers) {
        TTaken Datagram;
        if (Find(Number, Datagram) && !Out.Put(CapturePacket({Datagram.Datagram, Datagram.Sender, Datagram.Local, Datagram.At})))
            return false;
    }
    return Out.Done();
}

}  // namespace kerrowan
