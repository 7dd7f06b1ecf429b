#pragma once

#include <QByteArray>
#include <QString>

// The data side of the ping commands: which addresses there are, which of them are pinged and how a
// result reads in the ping window.
namespace PingList {

// Every distinct computer name (field 0) and recorded IP address (field 1), both configurations.
extern const char* const Query;

// The text every echo carries.
QByteArray payload();
// The time to live of every echo (the ping component's numeric setting).
constexpr int EchoSetting = 100;
// Passes of the one-address ping and the wait of each pass, so one echo waits about one second.
constexpr int MaxPasses = 500;
constexpr int PassMs = 2;
constexpr int EchoTimeoutMs = MaxPasses * PassMs;

// Empty, or its leading number is 0 ("0.0.0.0", "n/a", "abc"): the address is not pinged.
bool isInvalidAddress(const QString& address);

// The result parts of a line.
QString okResult(int elapsedMs);
QString failedResult();
QString invalidResult();
// When the system allows no ICMP socket: said instead of "FAILED".
QString notPermittedResult();
// The same for the message box of the one-address ping.
QString notPermittedMessage();

// One line of the ping window: the name cut or padded to 30 characters, " : ", the address cut or
// padded to 20, then " : " and the result (for an invalid address " : INVALID  :").
QString line(const QString& computerName, const QString& address, const QString& result);

} // namespace PingList
