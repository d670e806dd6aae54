#pragma once

#include <QString>
#include <stdexcept>

// A failed store operation: a number and a description, as the run-time error
// message shows them. Engine failures carry SQLite's extended result code;
// the record source's own failures use the numbers below.
class StoreError : public std::runtime_error
{
public:
    enum Code {
        NoCurrentRow = 1001,
        QueryNotUnderstood = 1002,
        DateNotReadable = 1003,
        NotOpen = 1004,
        NoPendingRow = 1005,
        NoSuchField = 1006,
        NoDatabaseName = 1007,
        NotADiary = 1008,
    };

    StoreError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
    {
    }

    int number() const noexcept { return m_number; }
    const QString &description() const noexcept { return m_description; }

private:
    int m_number;
    QString m_description;
};
