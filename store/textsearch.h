// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Finds entries that hold every one of a few words, wherever they stand:
// Chinese words of one or two characters as well as Latin words, whose
// letter case does not count. It looks at the stored UTF-8 bytes, so that
// an entry need not be decoded unless it is a hit.
class TextSearch
{
public:
    explicit TextSearch(const QStringList &words);

    // The character position where the first word first occurs in the text,
    // or -1 when a word is missing. `utf8` must hold valid UTF-8.
    qsizetype find(QByteArrayView utf8) const;

    // Byte strings that every text this search finds holds, ASCII letters in
    // lower case (they may stand there in any case): for a quick look that
    // passes texts by without searching them.
    QList<QByteArray> mustHold() const;

    // A line of about `width` characters around `at`, line breaks as blanks,
    // with "…" where the text goes on.
    static QString excerpt(QStringView text, qsizetype at, qsizetype width = 40);

private:
    enum class Kind {
        Exact,        // no letter with a case (Chinese, digits): a byte search
        AsciiNoCase,  // Latin letters of ASCII: a byte search ignoring their case
        UnicodeNoCase // other letters with a case: a search in the decoded text
    };
    struct Word
    {
        Kind kind;
        QByteArray bytes; // UTF-8; in lower case for AsciiNoCase
        QString text;
        // For UnicodeNoCase: the word's longest run of ASCII letters, in lower
        // case. A text without it cannot hold the word and is not decoded.
        QByteArray asciiPart;
    };
    static qsizetype findExact(QByteArrayView haystack, QByteArrayView bytes);
    static qsizetype findAsciiNoCase(QByteArrayView haystack, QByteArrayView lowerBytes);
    QList<Word> m_words;
    bool m_needsDecoding = false;
};
