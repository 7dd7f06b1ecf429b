/*
 * Sends one ICMP echo request over IPv4 and watches its socket for the matching reply. start
 * parses the address and opens an ICMP datagram socket, or a raw one when that is refused. It then
 * builds the header with identifier, sequence and checksum, and notes the send time. replied
 * drains whatever is queued without blocking and keeps the first match, and waitForReply polls
 * until that happens or the deadline passes. An object sends once, since a second start finds its
 * socket open.
 */
#include "IcmpEcho.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr uint8_t kEchoRequest = 8;
constexpr uint8_t kEchoReply = 0;
constexpr size_t kHeaderSize = 8;
constexpr size_t kMaxPayload = 1024;

// Shared by every request of the process and taken atomically, so that echoes to one host carry
// different sequence numbers.
std::atomic<uint16_t> nextSequence{1};

uint16_t checksum(const unsigned char* data, size_t size)
{
    uint32_t sum = 0;
    // Bytes are summed in pairs, read big-endian: 0x08 then 0x00 add 0x0800.
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += uint32_t(data[i]) << 8 | data[i + 1];
    if (size % 2)
        sum += uint32_t(data[size - 1]) << 8;
    // Carries are folded back in: 0x1FFFE becomes 0xFFFF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

uint16_t read16(const unsigned char* p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

// These errors mean the socket kind is not allowed or not offered, so a raw socket is worth a try.
bool refusedForPermission(int error)
{
    return error == EACCES || error == EPERM || error == EPROTONOSUPPORT || error == ESOCKTNOSUPPORT;
}

} // namespace

IcmpEcho::~IcmpEcho()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool IcmpEcho::parseAddress(const QString& address, uint32_t& result)
{
    // inet_pton stops at a NUL, so a text with one inside would be read as its first part.
    if (address.isEmpty() || address.size() > 15 || address.contains(QChar(0)))
        return false;
    // Only ASCII digits and dots pass here; inet_pton then checks the dotted form itself.
    for (QChar c : address)
        if (!(c.isDigit() && c.unicode() < 0x80) && c != u'.')
            return false;
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &parsed) != 1)
        return false;
    result = parsed.s_addr;
    return true;
}

EchoRequest::Status IcmpEcho::start(const QString& address, const QByteArray& payload, int ttl)
{
    // A second start on the same object is refused as a bad address, and so is a payload over 1024
    // bytes.
    if (m_fd >= 0 || !parseAddress(address, m_target) || payload.size() > qsizetype(kMaxPayload))
        return BadAddress;

    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (m_fd < 0) {
        if (!refusedForPermission(errno))
            return SendFailed;
        // The raw socket is tried only when the datagram socket was refused for permission or
        // support; any other failure ends here.
        m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd < 0)
            return refusedForPermission(errno) ? NotPermitted : SendFailed;
        m_raw = true;
    }
    ::setsockopt(m_fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = m_target;
    if (!m_raw) {
        // The kernel writes the socket's port into the identifier; bind first to learn it.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        socklen_t length = sizeof local;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            return SendFailed;
        m_identifier = ntohs(local.sin_port);
    } else {
        // On a raw socket the identifier is ours to choose: the process id mixed with this
        // object's address.
        m_identifier = uint16_t(::getpid() ^ (reinterpret_cast<uintptr_t>(this) >> 4));
    }
    m_sequence = nextSequence.fetch_add(1);

    // Type 8 and code 0 come first, then identifier and sequence in network byte order; bytes 2
    // and 3 stay zero while the checksum is summed, then receive it.
    unsigned char packet[kHeaderSize + kMaxPayload] = {};
    packet[0] = kEchoRequest;
    packet[4] = uint8_t(m_identifier >> 8);
    packet[5] = uint8_t(m_identifier);
    packet[6] = uint8_t(m_sequence >> 8);
    packet[7] = uint8_t(m_sequence);
    std::memcpy(packet + kHeaderSize, payload.constData(), size_t(payload.size()));
    const size_t size = kHeaderSize + size_t(payload.size());
    const uint16_t sum = checksum(packet, size);
    packet[2] = uint8_t(sum >> 8);
    packet[3] = uint8_t(sum);

    // The clock is read just before sendto, so elapsedMs counts from the send.
    m_sentAt = std::chrono::steady_clock::now();
    const ssize_t sent = ::sendto(m_fd, packet, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    return sent == ssize_t(size) ? Sent : SendFailed;
}

bool IcmpEcho::matches(const unsigned char* data, size_t size, uint32_t from) const
{
    if (from != m_target)
        return false;
    if (m_raw) { // a raw socket hands over the IP header as well
        if (size < 20)
            return false;
        // The low nibble counts 32-bit words: 0x45 gives 20 bytes, and a length below 20 or beyond
        // what arrived is refused.
        const size_t headerLength = size_t(data[0] & 0x0F) * 4;
        if (headerLength < 20 || size < headerLength)
            return false;
        data += headerLength;
        size -= headerLength;
    }
    // Only an echo reply, type 0 and code 0, with this request's identifier and sequence counts.
    return size >= kHeaderSize && data[0] == kEchoReply && data[1] == 0 && read16(data + 4) == m_identifier &&
           read16(data + 6) == m_sequence;
}

bool IcmpEcho::replied()
{
    // Once a reply has come the answer sticks and the socket is not read again; with no socket it
    // stays false.
    if (m_replied || m_fd < 0)
        return m_replied;
    unsigned char buffer[2048];
    // Reads until the nonblocking socket is empty, passing over datagrams meant for other
    // requests.
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0)
            return false; // nothing more for now (or an error the caller's timeout covers)
        if (matches(buffer, size_t(got), from.sin_addr.s_addr)) {
            const auto elapsed = std::chrono::steady_clock::now() - m_sentAt;
            m_elapsedMs = int(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
            m_replied = true;
            return true;
        }
    }
}

bool IcmpEcho::waitForReply(int ms)
{
    if (replied() || m_fd < 0)
        return m_replied;
    // A negative `ms` puts the deadline in the past, so the loop returns false at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return false;
        pollfd watched{m_fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, int(left.count()));
        // A timeout or a real error gets one last nonblocking check, while EINTR loops with the
        // time left computed again.
        if (ready == 0 || (ready < 0 && errno != EINTR))
            return replied();
        // Readable data may belong to another echo, so a miss goes back to wait out the rest of
        // the time.
        if (replied())
            return true;
    }
}
