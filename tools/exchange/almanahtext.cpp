// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/exchange/almanahtext.h"

#include "tools/common/admintext.h"

#include <QList>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

const QByteArray GtkSerialisation = QByteArrayLiteral("GTKTEXTBUFFERCONTENTS-0001");
// A character that XML 1.0 does not allow, written by Almanah as a
// reference all the same, travels through the XML reader as this element.
const QString ControlElement = QStringLiteral("mossvale-control");

bool allowedInXml(uint code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Almanah writes control characters as "&#x1;", which strict XML readers
// refuse; they become elements the reader takes and turns back into the
// character. NUL and what is no character at all are dropped.
QByteArray withControlsAsElements(const QByteArray &xml)
{
    static const QRegularExpression reference(QStringLiteral("&#(x[0-9A-Fa-f]{1,8}|[0-9]{1,10});"));
    if (!xml.contains("&#"))
        return xml;
    const QString text = QString::fromUtf8(xml);
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (const QRegularExpressionMatch &match : reference.globalMatch(text)) {
        const QStringView digits = match.capturedView(1);
        bool ok = false;
        const qulonglong code
            = digits.startsWith(u'x') ? digits.mid(1).toULongLong(&ok, 16) : digits.toULongLong(&ok, 10);
        if (ok && code <= 0x10FFFF && allowedInXml(static_cast<uint>(code)))
            continue;
        out += QStringView(text).mid(from, match.capturedStart() - from);
        if (ok && code > 0 && code < 0x20)
            out += QStringLiteral("<%1 code=\"%2\"/>").arg(ControlElement).arg(code);
        from = match.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out.toUtf8();
}

// The characters of the element the reader stands on, and of every element
// within it, as the user saw them: a link's address follows its text.
QString textWithin(QXmlStreamReader &xml)
{
    QString text;
    int depth = 1;
    QList<QString> links; // the address of each open element; empty unless a link
    links << QString();
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == ControlElement)
                text += QChar(xml.attributes().value(QLatin1String("code")).toInt());
            links << (xml.name() == QLatin1String("link") ? xml.attributes().value(QLatin1String("uri")).toString()
                                                          : QString());
            break;
        case QXmlStreamReader::EndElement: {
            --depth;
            const QString uri = links.takeLast();
            if (!uri.isEmpty() && !text.endsWith(uri))
                text += QStringLiteral(" (%1)").arg(uri);
            break;
        }
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        default:
            break;
        }
    }
    return text;
}

// Almanah's own XML: <entry xmlns="…/almanah-diary/entry/2.0/"> and the
// text with its formatting elements.
QString fromEntryXml(const QByteArray &content, const QString &where)
{
    QXmlStreamReader xml(withControlsAsElements(content));
    QString text;
    if (xml.readNextStartElement() && xml.name() == QLatin1String("entry"))
        text = textWithin(xml);
    else if (!xml.hasError())
        xml.raiseError(QStringLiteral("no <entry>"));
    if (xml.hasError())
        throw ExchangeError(AdminText::tr("the entry of %1 is damaged: %2").arg(where, xml.errorString()));
    return text;
}

// GTK's serialisation: the marker, a 32-bit big-endian length, then
// <text_view_markup> whose <text> holds the characters among <apply_tag>s.
QString fromGtkSerialisation(const QByteArray &content, const QString &where)
{
    const qsizetype start = GtkSerialisation.size() + 4;
    if (content.size() < start)
        throw ExchangeError(
            AdminText::tr("the entry of %1 is damaged: %2").arg(where, AdminText::tr("it is cut short")));
    const auto *size = reinterpret_cast<const uchar *>(content.constData() + GtkSerialisation.size());
    const quint32 length = (quint32(size[0]) << 24) | (quint32(size[1]) << 16) | (quint32(size[2]) << 8) | size[3];
    QXmlStreamReader xml(withControlsAsElements(content.mid(start, length)));
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("text_view_markup"))
            continue;
        if (xml.name() == QLatin1String("text")) {
            text = textWithin(xml);
            break;
        }
        xml.skipCurrentElement();
    }
    if (xml.hasError())
        throw ExchangeError(AdminText::tr("the entry of %1 is damaged: %2").arg(where, xml.errorString()));
    return text;
}

} // namespace

QString AlmanahText::plainText(const QByteArray &content, int version, const QString &where)
{
    if (content.startsWith(GtkSerialisation))
        return fromGtkSerialisation(content, where);
    if (version >= 2) {
        requireUtf8(content, where);
        return fromEntryXml(content, where);
    }
    requireUtf8(content, where);
    return QString::fromUtf8(content);
}
