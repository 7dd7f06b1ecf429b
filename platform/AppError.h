#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the console: a number and a description, as the message boxes show them.
class AppError : public std::runtime_error
{
public:
    AppError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
    {
    }

    int number() const { return m_number; }
    const QString& description() const { return m_description; }

    // What an error of the database layer, which raises SQLite's result codes, says; SQLite's extended
    // codes carry the primary one in their low byte.
    // A query, check or layout that was stopped (Esc, a time limit): SQLite's SQLITE_INTERRUPT, which
    // the console's own stops raise too (interrupted()).
    bool isInterrupted() const;
    // A text or blob longer than the connection allows (SQLITE_TOOBIG).
    bool isTooBig() const;
    // An action the connection's authorizer refused (SQLITE_AUTH), such as ATTACH.
    bool isNotAuthorized() const;
    // The error of work that was stopped.
    static AppError interrupted();

private:
    int m_number;
    QString m_description;
};

// Error numbers the console raises itself (the database layer uses SQLite's codes, from sqlite3.h).
namespace ErrorNumber {
constexpr int Overflow = 6;
constexpr int ObjectNotSet = 91;
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidUse = 94;
} // namespace ErrorNumber
