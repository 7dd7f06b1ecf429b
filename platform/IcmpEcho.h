#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

// One ICMP echo: sent once, answered or not. The ping commands drive it through this interface so
// that a test can stand in for the network.
class EchoRequest
{
public:
    enum Status {
        Sent,         // the request is on its way
        NotPermitted, // the system allows neither an ICMP datagram socket nor a raw one
        BadAddress,   // not a numeric IPv4 address; nothing was sent
        SendFailed,   // the socket refused the request (unreachable network, broadcast ...)
    };

    virtual ~EchoRequest() = default;

    // Sends one echo request carrying `payload` to `address` with the time to live `ttl`.
    virtual Status start(const QString& address, const QByteArray& payload, int ttl) = 0;
    // What a socket notifier watches for the reply; -1 when there is nothing to watch.
    virtual int socketDescriptor() const = 0;
    // Takes in whatever has arrived without waiting; true once the matching reply came.
    virtual bool replied() = 0;
    // Waits up to `ms` milliseconds for the reply; true once it came.
    virtual bool waitForReply(int ms) = 0;
    // Milliseconds from the request to its reply, whole; 0 before a reply.
    virtual int elapsedMs() const = 0;
};

using EchoFactory = std::function<std::unique_ptr<EchoRequest>()>;

// The echo over the system's sockets: first an unprivileged ICMP datagram socket, a raw socket
// where that is refused. The reply is matched by identifier, sequence number and source address.
// Only a numeric dotted IPv4 address is accepted; no name is ever resolved.
class IcmpEcho final : public EchoRequest
{
public:
    IcmpEcho() = default;
    ~IcmpEcho() override;
    IcmpEcho(const IcmpEcho&) = delete;
    IcmpEcho& operator=(const IcmpEcho&) = delete;

    Status start(const QString& address, const QByteArray& payload, int ttl) override;
    int socketDescriptor() const override { return m_fd; }
    bool replied() override;
    bool waitForReply(int ms) override;
    int elapsedMs() const override { return m_elapsedMs; }

    // The numeric form of a dotted IPv4 address in network order; false for anything else.
    static bool parseAddress(const QString& address, uint32_t& result);

private:
    bool matches(const unsigned char* data, size_t size, uint32_t from) const;

    int m_fd = -1;
    bool m_raw = false;
    uint32_t m_target = 0; // network order
    uint16_t m_identifier = 0;
    uint16_t m_sequence = 0;
    bool m_replied = false;
    int m_elapsedMs = 0;
    std::chrono::steady_clock::time_point m_sentAt;
};
