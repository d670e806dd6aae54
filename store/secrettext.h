// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <utility>

// A typed password is overwritten where it lies once it has done its work,
// rather than left in freed memory for a core dump or a reader of the
// process's memory to find.

// Overwrites the text's characters in place, where the compiler cannot drop
// the writes, and empties it. A text that shares its buffer with another is
// only emptied: the buffer is the other holder's to wipe.
void wipe(QString &text);
// The same for bytes held alone (a draft's text before it is sealed).
void wipe(QByteArray &bytes);
// Overwrites the characters of the buffer that `text` holds, shared or not,
// and empties it: every other holder of that buffer (a box's text, a dialog's
// copy of it) is left with as many zeros. Never for a text that other code
// still means to read.
void wipeShared(QString &text);

// A typed password held for one check or change, wiped when it goes. Moved,
// never copied, so that no copy outlives the wipe.
class SecretText
{
public:
    SecretText() = default;
    explicit SecretText(QString &&text) : m_text(std::move(text)) { }
    ~SecretText() { wipe(m_text); }
    SecretText(SecretText &&other) noexcept : m_text(std::exchange(other.m_text, QString())) { }
    SecretText &operator=(SecretText &&other) noexcept
    {
        if (this != &other) {
            wipe(m_text);
            m_text = std::exchange(other.m_text, QString());
        }
        return *this;
    }
    SecretText(const SecretText &) = delete;
    SecretText &operator=(const SecretText &) = delete;

    const QString &text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

private:
    QString m_text;
};
