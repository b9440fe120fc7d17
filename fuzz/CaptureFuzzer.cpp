// Arbitrary bytes read as a capture file: whatever they say, reading ends
// within them, every datagram handed out lies inside the bytes read, the
// account counts each packet once, and a fault is said with an offset
// inside the file.
#include <cstring>
#include <string_view>

#include "FuzzCheck.h"
#include "capture/CaptureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Bytes, size_t Size) {
    using namespace kerrowan;
    for (const uint16_t Port : {uint16_t{162}, uint16_t{0}}) {
        size_t At = 0;
        TCaptureReader Reader(
            [&](char* Into, size_t Most) {
                // In uneven pieces, as a file may come.
                const size_t Now = std::min({Most, Size - At, size_t{1} + At % 97});
                std::memcpy(Into, Bytes + At, Now);
                At += Now;
                return Now;
            },
            Port);
        TCapturedPacket Packet;
        uint64_t Taken = 0;
        while (Reader.Next(Packet)) {
            ++Taken;
            FUZZ_CHECK(Packet.Datagram.size() <= TCaptureReader::MostPacket);
            FUZZ_CHECK(Port == 0 || Packet.To.Port == Port);
            FUZZ_CHECK(Packet.From.Size() == Packet.To.Size() && Packet.From.Size() != 0);
        }
        const TCaptureAccount& Account = Reader.Account();
        FUZZ_CHECK(Account.Taken == Taken);
        FUZZ_CHECK(Account.Taken + Account.PassedOver() == Account.Packets);
        FUZZ_CHECK(Reader.Offset() <= Size);
        FUZZ_CHECK(Account.Fault.empty() || Account.FaultAt <= Size);
        FUZZ_CHECK(Account.OtherLinkTypes.size() <= 8);
    }
    return 0;
}
