// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/exchange/jsonformat.h"

#include "tools/common/admintext.h"

namespace JsonFormat {

namespace {

// The deepest level `skipValue` descends to before failing. Members of the top object start at 1
// and members of an entry at 2, so deeply nested unknown values cannot exhaust the stack.
constexpr int DeepestNesting = 64;

void appendEscaped(QByteArray &out, QByteArrayView text)
{
    static const char hex[] = "0123456789abcdef";
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out += text.sliced(plainFrom, i - plainFrom);
        plainFrom = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    out += text.sliced(plainFrom);
}

// Encodes one code point by its range. U+00E9 is below 0x800 and gives 0xC3 0xA9: 0xC0 | (0xE9 >>
// 6) and 0x80 | (0xE9 & 0x3F). A joined surrogate pair reaches the four-byte branch.
void appendUtf8(QByteArray &out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A reader for the one shape the export writes, strict about JSON itself.
// Kept by hand: QJsonDocument took 1.6 times as long on the 100,000-day import (bench/RESULTS.md).
class Reader
{
public:
    // A leading UTF-8 byte order mark is passed over, but the offsets in messages still count its
    // three bytes.
    explicit Reader(QByteArrayView json) : m_json(json)
    {
        if (m_json.startsWith("\xEF\xBB\xBF"))
            m_at = 3;
    }

    // The top level must be an object. Its `entries` member is parsed and any other member is
    // checked and skipped at depth 1. A second `entries` member replaces the first one's list. An
    // empty object `{}` fails for lacking `entries`.
    QList<ExchangeEntry> document()
    {
        QList<ExchangeEntry> entries;
        bool found = false;
        expect('{');
        if (!take('}')) {
            do {
                const QByteArray key = string();
                expect(':');
                if (key == "entries") {
                    entries = entryList();
                    found = true;
                } else {
                    skipValue(1);
                }
            } while (take(','));
            expect('}');
        }
        // After the closing brace only whitespace may follow.
        skipSpace();
        if (m_at != m_json.size())
            fail(AdminText::tr("more follows the document"));
        if (!found)
            throw ExchangeError(AdminText::tr("the JSON file holds no \"entries\" list"));
        return entries;
    }

private:
    // An empty list gives no entries. Each entry gets its 1-based position, used only in messages.
    QList<ExchangeEntry> entryList()
    {
        QList<ExchangeEntry> entries;
        expect('[');
        if (take(']'))
            return entries;
        do {
            entries.append(entry(entries.size() + 1));
        } while (take(','));
        expect(']');
        return entries;
    }

    // Members may come in any order, and a later duplicate overwrites an earlier one. A date that
    // is not a string is skipped, so it fails below like an absent one. `hasText` separates
    // `"text": null`, an entry with a Null text, from a missing text member, which fails.
    ExchangeEntry entry(qsizetype number)
    {
        std::optional<QByteArray> date;
        std::optional<QByteArray> text;
        bool hasText = false;
        expect('{');
        if (!take('}')) {
            do {
                const QByteArray key = string();
                expect(':');
                if (key == "date") {
                    skipSpace();
                    if (peek() == '"')
                        date = string();
                    else
                        skipValue(2);
                } else if (key == "text") {
                    skipSpace();
                    hasText = true;
                    if (peek() == '"')
                        text = string();
                    else if (!literal("null"))
                        throw ExchangeError(AdminText::tr("entry %1 of the JSON file has a text that is "
                                                          "neither a string nor null")
                                                .arg(number));
                } else {
                    skipValue(2);
                }
            } while (take(','));
            expect('}');
        }
        // `EntryDate::fromIso` decides which date strings count; it accepts `2026-12-13`, the form
        // this file writes.
        const std::optional<EntryDate> day = date ? EntryDate::fromIso(QString::fromUtf8(*date)) : std::nullopt;
        if (!day)
            throw ExchangeError(
                AdminText::tr("entry %1 of the JSON file has no date such as \"2026-12-13\"").arg(number));
        if (!hasText)
            throw ExchangeError(
                AdminText::tr("entry %1 of the JSON file (%2) has no text").arg(number).arg(day->iso()));
        return {*day, text};
    }

    // The fast path scans to the closing quote and copies once. A backslash or control byte drops
    // into the slow loop, which continues from `m_at` and copies the plain runs between escapes.
    // The bytes are not checked for UTF-8 here, because `read` has already checked the whole
    // input.
    QByteArray string()
    {
        expect('"');
        // Most strings hold no escape: they are taken in one piece.
        const qsizetype start = m_at;
        const char *data = m_json.data();
        while (m_at < m_json.size()) {
            const auto c = static_cast<unsigned char>(data[m_at]);
            if (c == '"') {
                ++m_at;
                return QByteArray(data + start, m_at - 1 - start);
            }
            // Stops here with `m_at` on the backslash or control byte, which the slow loop handles
            // first.
            if (c == '\\' || c < 0x20)
                break;
            ++m_at;
        }
        QByteArray out;
        out.reserve(m_at - start + 64);
        // `plainFrom` starts at `start`, so the bytes the fast path already scanned go out with
        // the first copy.
        qsizetype plainFrom = start;
        for (;;) {
            if (m_at >= m_json.size())
                fail(AdminText::tr("a string is not closed"));
            const auto c = static_cast<unsigned char>(m_json[m_at]);
            if (c >= 0x20 && c != '"' && c != '\\') {
                ++m_at;
                continue;
            }
            out += m_json.sliced(plainFrom, m_at - plainFrom);
            if (c == '"') {
                ++m_at;
                return out;
            }
            if (c < 0x20)
                fail(AdminText::tr("a string holds a control character"));
            // `escape` expects `m_at` just past the backslash and leaves it after the escape,
            // where the next plain run starts.
            ++m_at; // the backslash
            escape(out);
            plainFrom = m_at;
        }
    }

    void escape(QByteArray &out)
    {
        if (m_at >= m_json.size())
            fail(AdminText::tr("a string is not closed"));
        const char c = m_json[m_at++];
        switch (c) {
        case '"':
            out += '"';
            return;
        case '\\':
            out += '\\';
            return;
        case '/':
            out += '/';
            return;
        case 'b':
            out += '\b';
            return;
        case 'f':
            out += '\f';
            return;
        case 'n':
            out += '\n';
            return;
        case 'r':
            out += '\r';
            return;
        case 't':
            out += '\t';
            return;
        case 'u':
            break;
        default:
            fail(AdminText::tr("unknown escape \\%1").arg(QLatin1Char(c)));
        }
        char32_t code = hexQuad();
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (!m_json.sliced(m_at).startsWith("\\u"))
                fail(AdminText::tr("a surrogate escape stands alone"));
            m_at += 2;
            const char32_t low = hexQuad();
            if (low < 0xDC00 || low > 0xDFFF)
                fail(AdminText::tr("a surrogate escape stands alone"));
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            fail(AdminText::tr("a surrogate escape stands alone"));
        }
        appendUtf8(out, code);
    }

    // Reads exactly four hex digits of either case, most significant first: `00e9` gives 0xE9. It
    // fails before reading if fewer than four bytes remain.
    char32_t hexQuad()
    {
        if (m_at + 4 > m_json.size())
            fail(AdminText::tr("a \\u escape is cut short"));
        char32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_json[m_at++];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                fail(AdminText::tr("a \\u escape holds no hex digits"));
            code = code * 16 + static_cast<char32_t>(digit);
        }
        return code;
    }

    // Checks one value's syntax without keeping it. `depth` counts the levels open around the
    // value, and each nested object or array adds one.
    void skipValue(int depth)
    {
        if (depth > DeepestNesting)
            fail(AdminText::tr("the document is nested too deeply"));
        skipSpace();
        const char c = peek();
        if (c == '"') {
            string();
        } else if (c == '{') {
            ++m_at;
            if (!take('}')) {
                do {
                    string();
                    expect(':');
                    skipValue(depth + 1);
                } while (take(','));
                expect('}');
            }
        } else if (c == '[') {
            ++m_at;
            if (!take(']')) {
                do {
                    skipValue(depth + 1);
                } while (take(','));
                expect(']');
            }
        } else if (!literal("true") && !literal("false") && !literal("null")) {
            number();
        }
    }

    void number()
    {
        const qsizetype start = m_at;
        while (m_at < m_json.size() && QByteArrayView("+-0123456789.eE").contains(m_json[m_at]))
            ++m_at;
        bool ok = false;
        static_cast<void>(m_json.sliced(start, m_at - start).toDouble(&ok)); // only whether it is a number
        if (!ok)
            fail(AdminText::tr("a value is expected"));
    }

    // Skips whitespace first. On no match `m_at` is left after that whitespace.
    bool literal(QByteArrayView word)
    {
        skipSpace();
        if (!m_json.sliced(m_at).startsWith(word))
            return false;
        m_at += word.size();
        return true;
    }

    void skipSpace()
    {
        while (m_at < m_json.size()) {
            const char c = m_json[m_at];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
                return;
            ++m_at;
        }
    }

    // Returns `'\0'` past the end, which matches none of the characters the reader asks for, so
    // `take` and `expect` fail there instead of reading past the data.
    char peek() const { return m_at < m_json.size() ? m_json[m_at] : '\0'; }

    bool take(char c)
    {
        skipSpace();
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }

    void expect(char c)
    {
        if (!take(c))
            fail(AdminText::tr("'%1' is expected").arg(QLatin1Char(c)));
    }

    // `m_at` is the offset from the start of the input, the byte order mark included.
    [[noreturn]] void fail(const QString &what) const
    {
        throw ExchangeError(AdminText::tr("the JSON file cannot be read at byte %1: %2").arg(m_at).arg(what));
    }

    QByteArrayView m_json;
    qsizetype m_at = 0;
};

} // namespace

// `begin`, then `append` for each entry, then `end` give the shape `read` accepts.
QByteArray begin()
{
    return "{\n    \"entries\": [\n";
}

// `first` leaves out the comma before the first entry. A Null text is written as `null`, which
// `entry` reads back as no text. An empty text is written as `""`.
void append(QByteArray &out, const EntryDate &date, const std::optional<QByteArrayView> &text, bool first)
{
    out += first ? "        {\"date\": \"" : ",\n        {\"date\": \"";
    out += date.iso().toLatin1();
    out += "\", \"text\": ";
    if (text) {
        out += '"';
        appendEscaped(out, *text);
        out += '"';
    } else {
        out += "null";
    }
    out += '}';
}

QByteArray end()
{
    return "\n    ]\n}\n";
}

// The input must be UTF-8 before parsing begins, which lets `string` return raw bytes without
// checking them.
QList<ExchangeEntry> read(QByteArrayView utf8)
{
    requireUtf8(utf8, AdminText::tr("the JSON file"));
    return Reader(utf8).document();
}

} // namespace JsonFormat
