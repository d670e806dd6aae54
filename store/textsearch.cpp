// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/textsearch.h"

#include <cstring>

namespace {

// Only A–Z changes. Bytes of multibyte UTF-8 sequences are 0x80 and up, so they are never in that
// range and pass through as they are.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The next place where `lower` or `upper` occurs in [from, end), or nullptr.
const char *nextOf(const char *from, const char *end, char lower, char upper)
{
    const auto *a = static_cast<const char *>(std::memchr(from, lower, static_cast<size_t>(end - from)));
    // Bytes without case, such as digits, need a single scan.
    if (lower == upper)
        return a;
    // The upper-case letter is looked for only before the first lower-case hit. For a 'w' found at
    // 10, 'W' is sought in [from, 10) only, so no byte is scanned twice.
    const char *limit = a ? a : end;
    const auto *b = static_cast<const char *>(std::memchr(from, upper, static_cast<size_t>(limit - from)));
    return b ? b : a;
}

// The longest run of ASCII letters and digits in the word, in lower case.
QByteArray longestAsciiRun(const QString &word)
{
    QByteArray longest;
    QByteArray run;
    // The added blank closes the last run. For "Müller" the runs are "m" and "ller", so the result
    // is "ller".
    for (const QChar c : word + u' ') {
        if (c.unicode() < 0x80 && c.isLetterOrNumber()) {
            run += lowerAscii(static_cast<char>(c.unicode()));
            continue;
        }
        if (run.size() > longest.size())
            longest = run;
        run.clear();
    }
    return longest;
}

} // namespace

TextSearch::TextSearch(const QStringList &words)
{
    for (const QString &word : words) {
        // A word is caseless when neither folding nor upper-casing changes it. "北京" and "42" are
        // Exact; "hello" is not, because toUpper changes it.
        const bool caseless = word.toCaseFolded() == word && word.toUpper() == word;
        Word entry{caseless            ? Kind::Exact
                       : isAscii(word) ? Kind::AsciiNoCase
                                       : Kind::UnicodeNoCase,
                   word.toUtf8(),
                   word,
                   {}};
        // The bytes are lowered once, so findAsciiNoCase only ever compares against lower case.
        if (entry.kind == Kind::AsciiNoCase)
            entry.bytes = entry.bytes.toLower();
        if (entry.kind == Kind::UnicodeNoCase)
            entry.asciiPart = longestAsciiRun(word);
        m_needsDecoding = m_needsDecoding || entry.kind == Kind::UnicodeNoCase;
        m_words.append(entry);
    }
}

qsizetype TextSearch::findExact(QByteArrayView haystack, QByteArrayView bytes)
{
    // The C library's memmem is several times quicker here than a general
    // search, which counts with a diary of many years.
    const void *at = ::memmem(haystack.data(), static_cast<size_t>(haystack.size()), bytes.data(),
                              static_cast<size_t>(bytes.size()));
    return at ? static_cast<const char *>(at) - haystack.data() : -1;
}

qsizetype TextSearch::findAsciiNoCase(QByteArrayView haystack, QByteArrayView lowerBytes)
{
    const char *data = haystack.data();
    const qsizetype length = lowerBytes.size();
    // A word longer than the text cannot occur, and this check also keeps `end` from falling
    // before `data`.
    if (haystack.size() < length)
        return -1;
    // `end` is one past the last start where the whole word still fits. For a 10-byte text and a
    // 3-byte word, starts run from 0 to 7.
    const char *end = data + haystack.size() - length + 1;
    const char first = lowerBytes[0];
    for (const char *at = nextOf(data, end, first, upperAscii(first)); at;
         at = nextOf(at + 1, end, first, upperAscii(first))) {
        qsizetype i = 1;
        while (i < length && lowerAscii(at[i]) == lowerBytes[i])
            ++i;
        if (i == length)
            return at - data;
    }
    return -1;
}

qsizetype TextSearch::find(QByteArrayView utf8) const
{
    // First what the bytes can tell, so that most entries are never decoded.
    qsizetype firstByte = -1;
    // Every word is first checked on the bytes. Any word that is missing rejects the text before
    // anything is decoded.
    for (const Word &word : m_words) {
        qsizetype at = 0;
        if (word.kind == Kind::Exact)
            at = findExact(utf8, word.bytes);
        else if (word.kind == Kind::AsciiNoCase)
            at = findAsciiNoCase(utf8, word.bytes);
        else if (!word.asciiPart.isEmpty())
            at = findAsciiNoCase(utf8, word.asciiPart);
        if (at < 0)
            return -1;
        // Only the first word's position is reported. A byte offset exists for it only when it was
        // matched on bytes.
        if (&word == &m_words.first() && word.kind != Kind::UnicodeNoCase)
            firstByte = at;
    }
    if (!m_needsDecoding)
        return QString::fromUtf8(utf8.first(firstByte)).size();

    const QString decoded = QString::fromUtf8(utf8);
    qsizetype firstChar = -1;
    for (const Word &word : m_words) {
        if (word.kind != Kind::UnicodeNoCase)
            continue;
        // The case-insensitive search on the decoded text settles the words that the byte check
        // could only sift.
        const qsizetype at = decoded.indexOf(word.text, 0, Qt::CaseInsensitive);
        if (at < 0)
            return -1;
        if (&word == &m_words.first())
            firstChar = at;
    }
    // The byte position wins when the first word was matched on bytes; otherwise the decoded index
    // is used.
    return firstByte >= 0 ? QString::fromUtf8(utf8.first(firstByte)).size() : firstChar;
}

QList<QByteArray> TextSearch::mustHold() const
{
    QList<QByteArray> held;
    // For a UnicodeNoCase word, only its lower-cased ASCII run can be required of the bytes.
    for (const Word &word : m_words)
        held.append(word.kind == Kind::UnicodeNoCase ? word.asciiPart : word.bytes);
    return held;
}

QString TextSearch::excerpt(QStringView text, qsizetype at, qsizetype width)
{
    // The hit stands a quarter of the way into the line. With at=100 and width=40, start is 90 and
    // end is 130.
    qsizetype start = qMax<qsizetype>(0, at - width / 4);
    qsizetype end = qMin(text.size(), start + width);
    // Near the end, start moves back so the line keeps its width. For a text of 110 characters,
    // start becomes 70.
    start = qMax<qsizetype>(0, qMin(start, end - width));
    // Never cut a character outside the basic plane in two.
    if (start > 0 && text[start].isLowSurrogate())
        --start;
    if (end < text.size() && text[end].isLowSurrogate())
        ++end;

    QString line;
    if (start > 0)
        line += u'…';
    bool blank = false;
    for (const QChar c : text.mid(start, end - start)) {
        const bool space = c.isSpace();
        // Runs of whitespace, line breaks included, collapse into one blank.
        if (space && blank)
            continue;
        line += space ? QChar(u' ') : c;
        blank = space;
    }
    if (end < text.size())
        line += u'…';
    return line;
}
