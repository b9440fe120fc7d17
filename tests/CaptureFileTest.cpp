// Capture files read back: each format, byte order and time resolution,
// each link type and IP header the reader unwraps, what it passes over and
// why, and hostile files, which end the reading at their fault with its
// offset, in bounded memory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "capture/CaptureFile.h"
#include "capture/CaptureInput.h"
#include "net/Capture.h"

namespace kerrowan {
namespace {

// Numbers in either byte order, as a file of that order writes them.
struct TWriter {
    explicit TWriter(bool Big = false) : Big(Big) {}
    bool Big;
    std::string Out;

    // Only the low byte is kept, so the wider writers below can hand over a shifted value without
    // masking it first. Returning the writer itself is what lets a whole header be written as one
    // chain.
    TWriter& U8(uint32_t Value) {
        Out += static_cast<char>(Value & 0xFF);
        return *this;
    }
    TWriter& U16(uint32_t Value) {
        // 0x1234 goes out as 12 34 when Big is set and as 34 12 when it is not. Bits above the
        // sixteenth are dropped by the mask in U8.
        return Big ? U8(Value >> 8).U8(Value) : U8(Value).U8(Value >> 8);
    }
    TWriter& U32(uint32_t Value) {
        // Both the two halves and the bytes within each half change places, the latter through
        // U16. 0x0A0B0C0D becomes 0A 0B 0C 0D in a big-endian file and 0D 0C 0B 0A in a
        // little-endian one.
        return Big ? U16(Value >> 16).U16(Value) : U16(Value).U16(Value >> 16);
    }
    // Copied as they stand in either byte order. A captured frame is in network order whatever
    // machine wrote the file, so only the capture format's own numbers may be swapped.
    TWriter& Bytes(const std::string& Bytes) {
        Out += Bytes;
        return *this;
    }
};

// For the fields of the packets themselves, which are big-endian on the wire. It takes no order
// from TWriter, so one frame can be put in files of both orders.
std::string Big16(uint32_t Value) { return {static_cast<char>((Value >> 8) & 0xFF), static_cast<char>(Value & 0xFF)}; }

const std::string Payload = "\x30\x03\x02\x01\x00";  // a datagram's bytes; what they are does not matter here

// UDP from port 40000 to Port, carrying Datagram.
std::string UdpOf(const std::string& Datagram, uint16_t Port = 162) {
    // The length field counts the eight bytes of the UDP header along with the data, so an empty
    // datagram says 8. The checksum is left 0, and the cases expect such datagrams to be taken
    // over IPv4 and IPv6 alike.
    return Big16(40000) + Big16(Port) + Big16(8 + static_cast<uint32_t>(Datagram.size())) + Big16(0) + Datagram;
}

// IPv4 from 192.0.2.7 to 198.51.100.1, protocol Protocol, with Flags (fragments).
std::string Ipv4Of(const std::string& Payload, uint8_t Protocol = 17, uint16_t Flags = 0) {
    // 0x45 is version 4 with a header of five 32-bit words, hence the 20 added to the total
    // length. Flags fills the whole 16-bit fragment field: 0x2000 says more fragments follow, and
    // the low 13 bits are an offset in units of eight bytes. Literals that hold a zero byte are
    // given with their length, since a plain conversion to std::string would end at that byte.
    return std::string("\x45\x00", 2) + Big16(20 + static_cast<uint32_t>(Payload.size())) + Big16(1) + Big16(Flags) +
           "\x40" + std::string(1, static_cast<char>(Protocol)) + Big16(0) + std::string("\xC0\x00\x02\x07", 4) +
           std::string("\xC6\x33\x64\x01", 4) + Payload;
}

// IPv6 from 2001:db8::7 to 2001:db8::1, the first next header Next, Payload after it.
std::string Ipv6Of(const std::string& Payload, uint8_t Next = 17) {
    // Both addresses start as 16 zero bytes, and just the bytes that are not zero in 2001:db8::7
    // and 2001:db8::1 are set.
    std::string From(16, '\0'), To(16, '\0');
    From[0] = To[0] = 0x20;
    From[1] = To[1] = 0x01;
    From[2] = To[2] = 0x0D;
    From[3] = To[3] = static_cast<char>(0xB8);
    From[15] = 7;
    To[15] = 1;
    // Unlike IPv4's total length, this length leaves out the fixed 40-byte header. Extension
    // headers do count, so a case that wants them puts them at the front of Payload and gives the
    // first one's number as Next.
    return std::string("\x60\x00\x00\x00", 4) + Big16(static_cast<uint32_t>(Payload.size())) +
           std::string(1, static_cast<char>(Next)) + "\x40" + From + To + Payload;
}

std::string EthernetOf(const std::string& Ip, const std::string& Tags = "", uint16_t Type = 0x0800) {
    // The twelve bytes are the two hardware addresses. Tags stand between them and the type, where
    // VLAN tags go, so a tagged frame still ends its header with the type of what it carries.
    return std::string(12, '\x02') + Tags + Big16(Type) + Ip;
}

// A pcap file of one link type, each frame whole (or cut to Snap bytes).
std::string PcapOf(const std::vector<std::string>& Frames, uint32_t Link, bool Big = false, bool Nano = false,
                   size_t Snap = 65535) {
    TWriter W(Big);
    // The magic number tells a reader two things: its byte order gives the file's, and its value
    // says whether fractions of a second are in microseconds or nanoseconds. Version 2.4, two
    // unused fields, the snap length and the link type follow, 24 bytes in all. The offsets
    // expected in the hostile cases count on that size.
    W.U32(Nano ? 0xA1B23C4D : 0xA1B2C3D4).U16(2).U16(4).U32(0).U32(0).U32(static_cast<uint32_t>(Snap)).U32(Link);
    uint32_t Second = 1700000000;
    for (const std::string& Frame : Frames) {
        const std::string Kept = Frame.substr(0, Snap);
        // Each record's 16-byte header gives the bytes kept and then the bytes the frame had on
        // the wire. The two differ only when Snap cut the frame, and that difference is what
        // separates a packet cut short from a broken one. Frames are one second apart, so the
        // second one is at 1700000001.
        W.U32(Second++).U32(Nano ? 123456789 : 123456).U32(static_cast<uint32_t>(Kept.size()))
            .U32(static_cast<uint32_t>(Frame.size())).Bytes(Kept);
    }
    return W.Out;
}

// pcapng's blocks, in a writer's byte order.
std::string Block(TWriter W, uint32_t Type, const std::string& Body) {
    std::string Padded = Body;
    // Rounds up to a multiple of four, as pcapng requires: 5 bytes become 8, and 8 stay 8.
    Padded.resize((Padded.size() + 3) & ~size_t{3}, '\0');
    // The length covers the whole block: the type, the length at each end, and the padded body.
    // The 12 is those three numbers.
    const uint32_t Length = 12 + static_cast<uint32_t>(Padded.size());
    // The writer is passed by value for its byte order alone; whatever it already held is dropped.
    W.Out.clear();
    W.U32(Type).U32(Length).Bytes(Padded).U32(Length);
    return W.Out;
}

std::string SectionOf(bool Big) {
    TWriter Body(Big);
    // The block type 0x0A0D0D0A reads the same in both byte orders, so it is the magic number
    // opening the body that tells a reader which order the section is in. Version 1.0 follows,
    // then a 64-bit section length of all ones, which means the length is not given. With its
    // frame of 12 bytes the block takes 28, the offset at which the block after it starts.
    Body.U32(0x1A2B3C4D).U16(1).U16(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF);
    return Block(TWriter(Big), 0x0A0D0D0A, Body.Out);
}

std::string InterfaceOf(bool Big, uint32_t Link, int Resolution = -1) {
    TWriter Body(Big);
    // Link type, a reserved field, and a snap length of 0 for no limit.
    Body.U16(Link).U16(0).U32(0);
    // Option 9 is the interface's time resolution: one byte of value, padded to four. A negative
    // Resolution leaves it out, and the format's default of microseconds then holds. Without the
    // option the block takes 24 bytes, a size the interface limit's expected offset is worked out
    // from.
    if (Resolution >= 0) Body.U16(9).U16(1).U8(static_cast<uint32_t>(Resolution)).U8(0).U8(0).U8(0);
    Body.U16(0).U16(0);
    return Block(TWriter(Big), 1, Body.Out);
}

std::string EnhancedOf(bool Big, uint32_t Interface, uint64_t Units, const std::string& Frame) {
    TWriter Body(Big);
    // The 64-bit time is written as its high half and then its low half in either byte order; just
    // the bytes within each half follow the file's order. Units are those of the interface named.
    // The captured and original lengths are equal, so nothing here counts as cut, and they give
    // the frame's size before Block pads it.
    Body.U32(Interface).U32(static_cast<uint32_t>(Units >> 32)).U32(static_cast<uint32_t>(Units))
        .U32(static_cast<uint32_t>(Frame.size())).U32(static_cast<uint32_t>(Frame.size())).Bytes(Frame);
    return Block(TWriter(Big), 6, Body.Out);
}

// Packets and Datagrams run in step: the same index in each is the same packet.
struct TRead {
    std::vector<TCapturedPacket> Packets;
    std::vector<std::string> Datagrams;
    TCaptureAccount Account;
};

TRead ReadAll(const std::string& File, uint16_t Port = 162) {
    size_t At = 0;
    TCaptureReader Reader(
        [&](char* Into, size_t Most) {
            // Gives no more than is left, and so 0 once the file is used up, which is how the
            // reader learns that it has ended.
            const size_t Now = std::min(Most, File.size() - At);
            std::memcpy(Into, File.data() + At, Now);
            At += Now;
            return Now;
        },
        Port);
    TRead Read;
    TCapturedPacket Packet;
    while (Reader.Next(Packet)) {
        Read.Datagrams.emplace_back(Packet.Datagram);
        Read.Packets.push_back(Packet);
        // The bytes were copied into Datagrams on the line before last, and the packet's own field
        // is emptied, so a test can compare them in one place only.
        Read.Packets.back().Datagram = {};
    }
    // Taken after the loop because Next returns false both at the end of a file and at a fault. A
    // test tells them apart by whether the account's Fault is empty.
    Read.Account = Reader.Account();
    return Read;
}

uint64_t Nanos(std::chrono::system_clock::time_point When) {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(When.time_since_epoch()).count());
}

TEST(CaptureFile, EachLinkTypeIsUnwrappedDownToItsDatagram) {
    const std::string V4 = Ipv4Of(UdpOf(Payload)), V6 = Ipv6Of(UdpOf(Payload));
    // The link types differ in where they say which IP version follows. Cooked capture has the
    // protocol after 14 bytes, its second version has it first with 18 bytes after it. BSD
    // loopback writes an address family in the capturing host's order, so 2 for IPv4 must be known
    // from either end. The hop-by-hop case chains headers: next header 0, then 0x3C (60) for
    // destination options, then 0x11 (17) for UDP, each option header eight bytes long because its
    // length byte is 0.
    const struct {
        const char* Reason;
        uint32_t Link;
        std::string Frame;
        const char* From;
    } Cases[] = {
        {"Ethernet", 1, EthernetOf(V4), "192.0.2.7"},
        {"Ethernet padded to its least size: the IP length says where the packet ends", 1, EthernetOf(V4) + std::string(9, '\0'),
         "192.0.2.7"},
        {"an 802.1Q tag", 1, EthernetOf(V4, std::string("\x81\x00\x00\x07", 4)), "192.0.2.7"},
        {"QinQ: 802.1ad outside 802.1Q", 1, EthernetOf(V4, std::string("\x88\xA8\x00\x05\x81\x00\x00\x07", 8)), "192.0.2.7"},
        {"IPv6 on Ethernet", 1, EthernetOf(V6, "", 0x86DD), "2001:db8::7"},
        {"Linux cooked capture", 113, std::string(14, '\0') + Big16(0x0800) + V4, "192.0.2.7"},
        {"Linux cooked capture v2 (tcpdump -i any)", 276, Big16(0x86DD) + std::string(18, '\0') + V6, "2001:db8::7"},
        {"raw IP, IPv4", 101, V4, "192.0.2.7"},
        {"raw IP, IPv6", 101, V6, "2001:db8::7"},
        {"IPv4 link type", 228, V4, "192.0.2.7"},
        {"IPv6 link type", 229, V6, "2001:db8::7"},
        {"BSD loopback, little-endian host", 0, std::string("\x02\x00\x00\x00", 4) + V4, "192.0.2.7"},
        {"BSD loopback, big-endian host", 0, std::string("\x00\x00\x00\x02", 4) + V4, "192.0.2.7"},
        {"BSD loopback, IPv6 as macOS numbers it", 0, std::string("\x1E\x00\x00\x00", 4) + V6, "2001:db8::7"},
        {"OpenBSD loopback, in network order", 108, std::string("\x00\x00\x00\x18", 4) + V6, "2001:db8::7"},
        {"IPv6 past hop-by-hop and destination options", 229,
         Ipv6Of(std::string("\x3C\x00", 2) + std::string(6, '\0') + std::string("\x11\x00", 2) + std::string(6, '\0') +
                    UdpOf(Payload),
                0),
         "2001:db8::7"},
        {"IPv6 atomic fragment (offset 0, no more)", 229, Ipv6Of(std::string("\x11\x00\x00\x00", 4) + std::string(4, '\0') + UdpOf(Payload), 44),
         "2001:db8::7"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const TRead Read = ReadAll(PcapOf({Case.Frame}, Case.Link));
        // Checked first, so that a file refused as a whole is not mistaken for a frame that was
        // passed over.
        EXPECT_EQ(Read.Account.Fault, "");
        ASSERT_EQ(Read.Datagrams.size(), 1u) << Read.Account.PassedOver() << " passed over";
        EXPECT_EQ(Read.Datagrams[0], Payload);
        EXPECT_EQ(Read.Packets[0].From.Text(), Case.From);
        EXPECT_EQ(Read.Packets[0].From.Port, 40000);
        EXPECT_EQ(Read.Packets[0].To.Port, 162);
        EXPECT_EQ(Read.Account.Packets, 1u);
    }
}

TEST(CaptureFile, WhatIsNoDatagramToThePortIsCountedByWhy) {
    // Close pairs fix where one reason ends and the next begins. A frame cut by Snap is CutShort,
    // while the same kind of shortage with equal captured and original lengths is Broken. A
    // fragment field of 1 in IPv6 has offset 0 but more to come, so it is a fragment where the
    // atomic one above was not. The extension header's length byte 0xFF claims (255 + 1) * 8 =
    // 2,048 bytes in a packet that has eight.
    const struct {
        const char* Reason;
        std::string Frame;
        // A pointer to the member that must be 1, so one loop can check a different counter for
        // each case.
        uint64_t TCaptureAccount::*Counter;
        // With 96, the 342-byte frame of the long datagram keeps its headers and loses part of its
        // data. With 20, only six bytes of the IP header are left after the Ethernet header's 14.
        size_t Snap = 65535;
    } Cases[] = {
        {"to another port", EthernetOf(Ipv4Of(UdpOf(Payload, 514))), &TCaptureAccount::OtherPorts},
        {"TCP", EthernetOf(Ipv4Of(std::string(20, '\0'), 6)), &TCaptureAccount::NotUdp},
        {"ARP, no IP at all", EthernetOf(std::string(28, '\0'), "", 0x0806), &TCaptureAccount::NotUdp},
        {"IPv6 with ESP", EthernetOf(Ipv6Of(std::string(16, '\0'), 50), "", 0x86DD), &TCaptureAccount::NotUdp},
        {"an IPv4 fragment with more to come", EthernetOf(Ipv4Of(UdpOf(Payload), 17, 0x2000)), &TCaptureAccount::Fragments},
        {"a later IPv4 fragment", EthernetOf(Ipv4Of(Payload, 17, 0x0010)), &TCaptureAccount::Fragments},
        {"an IPv6 fragment", EthernetOf(Ipv6Of(std::string("\x11\x00\x00\x01", 4) + std::string(4, '\0') + UdpOf(Payload), 44), "", 0x86DD),
         &TCaptureAccount::Fragments},
        {"cut by the snap length inside the datagram", EthernetOf(Ipv4Of(UdpOf(std::string(300, 'x')))),
         &TCaptureAccount::CutShort, 96},
        {"cut by the snap length inside the IP header", EthernetOf(Ipv4Of(UdpOf(Payload))), &TCaptureAccount::CutShort, 20},
        {"a UDP length past its IP packet", EthernetOf(Ipv4Of(Big16(40000) + Big16(162) + Big16(200) + Big16(0) + Payload)),
         &TCaptureAccount::Broken},
        {"a UDP length under its header's", EthernetOf(Ipv4Of(Big16(40000) + Big16(162) + Big16(4) + Big16(0))),
         &TCaptureAccount::Broken},
        {"an IP length past the frame, which was not cut", EthernetOf(Ipv4Of(UdpOf(Payload)).substr(0, 30)),
         &TCaptureAccount::Broken},
        {"an IPv6 extension header past its packet", EthernetOf(Ipv6Of(std::string("\x11\xFF", 2) + std::string(6, '\0'), 0), "", 0x86DD),
         &TCaptureAccount::Broken},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const TRead Read = ReadAll(PcapOf({Case.Frame}, 1, false, false, Case.Snap));
        EXPECT_EQ(Read.Account.Fault, "");
        EXPECT_TRUE(Read.Datagrams.empty());
        EXPECT_EQ(Read.Account.*Case.Counter, 1u);
        EXPECT_EQ(Read.Account.PassedOver(), 1u) << "counted once, under one reason";
    }
    // Any port: every UDP datagram is taken.
    EXPECT_EQ(ReadAll(PcapOf({EthernetOf(Ipv4Of(UdpOf(Payload, 514)))}, 1), 0).Datagrams.size(), 1u);
    // A link type unknown here is said by its number.
    const TRead Unknown = ReadAll(PcapOf({Payload}, 147));
    // The count is of packets, while the list beside it holds the link types' numbers.
    EXPECT_EQ(Unknown.Account.OtherLinks, 1u);
    EXPECT_EQ(Unknown.Account.OtherLinkTypes, std::vector<uint32_t>{147});
}

TEST(CaptureFile, PcapInEitherByteOrderAndResolutionGivesItsTimes) {
    const std::vector<std::string> Frames = {EthernetOf(Ipv4Of(UdpOf(Payload))), EthernetOf(Ipv4Of(UdpOf("second")))};
    for (const bool Big : {false, true})
        for (const bool Nano : {false, true}) {
            SCOPED_TRACE(std::string(Big ? "big-endian" : "little-endian") + (Nano ? ", nanoseconds" : ", microseconds"));
            const TRead Read = ReadAll(PcapOf(Frames, 1, Big, Nano));
            ASSERT_EQ(Read.Datagrams.size(), 2u);
            EXPECT_EQ(Read.Datagrams[1], "second");
            // The same instant is expected at two precisions: 123456 microseconds is 123456000
            // nanoseconds, so a fraction read in the wrong unit fails here.
            EXPECT_EQ(Nanos(Read.Packets[0].When), 1700000000ull * 1000000000ull + (Nano ? 123456789u : 123456000u));
            EXPECT_EQ(Nanos(Read.Packets[1].When) / 1000000000ull, 1700000001ull);
        }
}

TEST(CaptureFile, PcapngSectionsInterfacesAndBlocksAreReadAsTheyCome) {
    const std::string V4 = EthernetOf(Ipv4Of(UdpOf(Payload))), Raw6 = Ipv6Of(UdpOf("six"));
    for (const bool Big : {false, true}) {
        SCOPED_TRACE(Big ? "big-endian" : "little-endian");
        TWriter Simple(Big);
        // A simple packet block carries just the original length and the frame, with no interface
        // number and no time. That is why the third packet's time is not checked below.
        Simple.U32(static_cast<uint32_t>(V4.size())).Bytes(V4);
        // Interface 0 is Ethernet at the default microseconds and interface 1 is raw IP at
        // nanoseconds (10 to the power -9), so a packet matched to the wrong one fails in both its
        // link type and its time. The second section numbers its interfaces from 0 again: its
        // packet would not unwrap if the first section's Ethernet interface were still in force.
        const std::string File =
            SectionOf(Big) + InterfaceOf(Big, 1) + InterfaceOf(Big, 101, 9) +
            Block(TWriter(Big), 0x00000BAD, std::string(40, 'u')) +  // a block of a kind unknown here
            EnhancedOf(Big, 0, 1700000000ull * 1000000ull + 5, V4) +
            EnhancedOf(Big, 1, 1700000001ull * 1000000000ull + 7, Raw6) + Block(TWriter(Big), 3, Simple.Out) +
            // A second section, in the other byte order, with interfaces of its own.
            SectionOf(!Big) + InterfaceOf(!Big, 229, 0x80 | 10) + EnhancedOf(!Big, 0, (1700000002ull << 10) + 512, Raw6);
        const TRead Read = ReadAll(File);
        EXPECT_EQ(Read.Account.Fault, "");
        ASSERT_EQ(Read.Datagrams.size(), 4u);
        EXPECT_EQ(Read.Datagrams[1], "six");
        // Five units of a microsecond each are 5,000 ns.
        EXPECT_EQ(Nanos(Read.Packets[0].When), 1700000000ull * 1000000000ull + 5000u);
        EXPECT_EQ(Nanos(Read.Packets[1].When), 1700000001ull * 1000000000ull + 7u);
        EXPECT_EQ(Read.Packets[1].From.Text(), "2001:db8::7");
        EXPECT_EQ(Read.Datagrams[2], Payload) << "the simple packet block, on the first interface";
        // The top bit of the resolution byte, 0x80, makes it a power of two, here units of 1/1024
        // second. 512 of them past the whole second are half a second.
        EXPECT_EQ(Nanos(Read.Packets[3].When), 1700000002ull * 1000000000ull + 500000000u) << "a power-of-two resolution";
        // The block of an unknown kind is skipped without being counted as a packet.
        EXPECT_EQ(Read.Account.Packets, 4u);
    }
}

TEST(CaptureFile, WhatSaveWritesIsReadBackTheSame) {
    // A fraction of whole microseconds, since the times are compared for exact equality after the
    // round trip.
    const auto When = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000) + std::chrono::microseconds(250));
    // IPv4 and IPv6 share one file, and the third entry is both empty and earlier than the second.
    // It must come back as a datagram of no bytes, in its place, with the order of the list kept
    // and not that of the times.
    const std::vector<TCapturedDatagram> Saved = {
        {"first", TAddress::FromText("192.0.2.7", 40001), TAddress::FromText("127.0.0.2", 162), When},
        {"second", TAddress::FromText("2001:db8::9", 40002), TAddress::FromText("::1", 162), When + std::chrono::seconds(1)},
        {"", TAddress::FromText("192.0.2.8", 40003), TAddress::FromText("127.0.0.1", 162), When},
    };
    const TRead Read = ReadAll(CaptureFile(Saved));
    ASSERT_EQ(Read.Datagrams.size(), Saved.size());
    for (size_t Index = 0; Index < Saved.size(); ++Index) {
        SCOPED_TRACE(Index);
        EXPECT_EQ(Read.Datagrams[Index], Saved[Index].Datagram);
        EXPECT_EQ(Read.Packets[Index].From.Text(), Saved[Index].From.Text());
        EXPECT_EQ(Read.Packets[Index].From.Port, Saved[Index].From.Port);
        EXPECT_EQ(Read.Packets[Index].To.Text(), Saved[Index].To.Text());
        // Also the port ReadAll asks for by default; a datagram saved to another port would be
        // passed over and the sizes above would differ.
        EXPECT_EQ(Read.Packets[Index].To.Port, 162);
        EXPECT_EQ(Read.Packets[Index].When, Saved[Index].When);
    }
}

TEST(CaptureFile, AHostileFileEndsAtItsFaultWithItsOffset) {
    const std::string Frame = EthernetOf(Ipv4Of(UdpOf(Payload)));
    // One whole record, so the cases that append to it have one datagram to be read before the
    // fault. The appended part starts at 24 + 16 + the frame's size.
    const std::string Good = PcapOf({Frame}, 1);
    const std::string Section = SectionOf(false) + InterfaceOf(false, 1);
    std::string ManyInterfaces = SectionOf(false);
    // Far past the limit of 65,536. The fault is expected at the block after the last one allowed,
    // 28 + 65,536 * 24 = 1,572,892, which shows that reading ends there and not at the end of the
    // file.
    for (int Index = 0; Index < 100000; ++Index) ManyInterfaces += InterfaceOf(false, 1);
    std::string WrongTrailer = Section + EnhancedOf(false, 0, 0, Frame);
    // The lowest byte of the trailing length in a little-endian file. Flipping the bit worth 4
    // keeps it a multiple of four, so its disagreement with the leading length is the only thing
    // wrong.
    WrongTrailer[WrongTrailer.size() - 4] ^= 4;
    TWriter Huge;
    // A multiple of four, so the block gets past the check on alignment and is stopped by its
    // size.
    Huge.U32(6).U32(0xFFFFFFFC);
    TWriter HugeRecord;
    // A complete 16-byte record header with no data after it. The captured length alone must end
    // the reading, before room is made for that many bytes.
    HugeRecord.U32(1).U32(0).U32(0xFFFFFFFF).U32(0xFFFFFFFF);
    TWriter HugeSkipped;
    // The same claim on a block of an unknown kind is met differently: it is passed over and not
    // held, so the limit on a packet's size does not stop it, and the fault is that the file ends
    // first.
    HugeSkipped.U32(0xBAD).U32(0xFFFFFFFC).Bytes(std::string(64, '\0'));
    const struct {
        const char* Reason;
        std::string File;
        // The start of the record or block at fault, not the byte within it where the trouble
        // showed. A wrong trailing length is thus reported at its block's first byte.
        uint64_t FaultAt;
        size_t Datagrams;
        const char* Fault;
    } Cases[] = {
        {"empty", "", 0, 0, "the file is too short to be a capture"},
        {"no capture", "hello, world", 0, 0, "it is neither a pcap nor a pcapng capture (it starts with no capture's magic number)"},
        {"its header cut", Good.substr(0, 10), 0, 0, "the file header is cut short"},
        {"the last record cut in its header", Good + Good.substr(24, 9), 24 + 16 + Frame.size(), 1,
         "the last packet record is cut short"},
        {"the last packet cut", Good + Good.substr(24, 30), 24 + 16 + Frame.size(), 1, "the last packet is cut short"},
        {"a record claiming 4 GiB", Good + HugeRecord.Out, 24 + 16 + Frame.size(), 1,
         "a packet record says it holds 4,294,967,295 bytes, more than any capture's packet (262,144)"},
        {"a block claiming 4 GiB", Section + Huge.Out, Section.size(), 0,
         "a block says it takes 4,294,967,292 bytes, more than any packet's (266,240)"},
        {"an unknown block claiming 4 GiB, cut", Section + HugeSkipped.Out, Section.size(), 0, "the last block is cut short"},
        {"100,000 interfaces", ManyInterfaces, 28 + 65536 * 24, 0, "a section describes more than 65,536 interfaces"},
        {"a trailing length unlike the leading one", WrongTrailer, Section.size(), 0,
         "a block's length at its end is not the one at its start"},
        {"a packet on an interface never described", SectionOf(false) + EnhancedOf(false, 3, 0, Frame), 28, 0,
         "a packet names interface 3, which no block described"},
        {"a block length of no multiple of 4", Section + std::string("\x06\0\0\0\x0D\0\0\0", 8), Section.size(), 0,
         "a block gives a length of 13"},
        {"a time resolution past any clock's", SectionOf(false) + InterfaceOf(false, 1, 20), 28, 0,
         "an interface's time resolution (20) is past any clock's"},
        {"a section with no byte-order magic", std::string("\x0A\x0D\x0D\x0A\x1C\0\0\0\0\0\0\0", 12) + std::string(16, '\0'), 0, 0,
         "a section header block has no byte-order magic"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reason);
        const TRead Read = ReadAll(Case.File);
        EXPECT_EQ(Read.Account.Fault, Case.Fault);
        EXPECT_EQ(Read.Account.FaultAt, Case.FaultAt);
        EXPECT_EQ(Read.Datagrams.size(), Case.Datagrams) << "what came before the fault is read";
    }
    // A snap length of 0 or of 2^32-1 in the header is no fault: each
    // record's own length is what is read.
    for (const uint32_t Snap : {0u, 0xFFFFFFFFu}) {
        std::string File = Good;
        // The snap length stands at offset 16, after the magic number, the version and two 32-bit
        // fields. Copying the number's bytes from memory is right on a host of either order,
        // because all zeros and all ones read the same both ways.
        File.replace(16, 4, std::string(reinterpret_cast<const char*>(&Snap), 4));
        EXPECT_EQ(ReadAll(File).Datagrams.size(), 1u);
    }
}

TEST(CaptureFile, TimesPastWhatAClockHoldsStopAtItsLast) {
    using namespace std::chrono;
    // One second short of the clock's last whole second, so that a fraction can still be added
    // without overflowing.
    const int64_t Last = duration_cast<seconds>(system_clock::time_point::max().time_since_epoch()).count() - 1;
    EXPECT_EQ(CaptureTime(~uint64_t{0}, 0, 1), system_clock::time_point(duration_cast<system_clock::duration>(seconds(Last))));
    // The arguments are whole seconds, a fraction, and how many units of that fraction make a
    // second: 1 + 3/4 is 1.75 s.
    EXPECT_EQ(Nanos(CaptureTime(1, 3, 4)), 1750000000u) << "a fraction in quarters";
    // Seven picoseconds are less than one nanosecond and are rounded down to none.
    EXPECT_EQ(Nanos(CaptureTime(0, 7, 1000000000000u)), 0u) << "picoseconds";
    // 3,000,001 microseconds are 3.000001 s, although the seconds were given as 0.
    EXPECT_EQ(Nanos(CaptureTime(0, 3000001, 1000000)), 3000001000u) << "a fraction past a second carries";
}

#ifndef _WIN32
TEST(CaptureInput, OnlyARegularFileIsReadAndOnlyAsFarAsItWasWhenOpened) {
    // The process id keeps runs going on at the same time out of each other's folder.
    const std::filesystem::path Folder = std::filesystem::temp_directory_path() / ("kerrowan-capture-" + std::to_string(getpid()));
    std::filesystem::create_directories(Folder);
    const std::filesystem::path Fifo = Folder / "fifo", File = Folder / "growing.pcap";
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    TCaptureInput Input;
    std::string Why;
    // A FIFO with no writer: refused at once, never waited on.
    EXPECT_FALSE(Input.Open(Fifo, Why));
    EXPECT_EQ(Why, "it is not a regular file (a FIFO, a device or a folder), which is no capture to read");
    EXPECT_FALSE(Input.Open(Folder, Why));
    EXPECT_FALSE(Input.Open(Folder / "none.pcap", Why));
    EXPECT_EQ(Why, "there is no such file");
    std::ofstream(File, std::ios::binary) << std::string(100, 'a');
    // The same input that has just refused three paths must still open a good one.
    ASSERT_TRUE(Input.Open(File, Why)) << Why;
    // Appended after the opening. The temporary stream closes at the end of the statement, so all
    // 150 bytes are in the file before the first read.
    std::ofstream(File, std::ios::binary | std::ios::app) << std::string(50, 'b');
    char Buffer[400];
    size_t Total = 0;
    // The buffer has room for all 150 bytes, so even the first read would go past 100 if the size
    // at opening were not kept to.
    for (size_t Got; (Got = Input.Read(Buffer, sizeof Buffer)) > 0;) Total += Got;
    EXPECT_EQ(Total, 100u) << "a file growing while read ends where it was";
    std::filesystem::remove_all(Folder);
}
#endif

}  // namespace
}  // namespace kerrowan
