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

private:
    int m_number;
    QString m_description;
};

// Error numbers the console raises itself (the database layer uses SQLite's codes).
namespace ErrorNumber {
constexpr int Overflow = 6;
constexpr int ObjectNotSet = 91;
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidUse = 94;
} // namespace ErrorNumber
