#include "almanahformat.h"

#include "adminio.h"
#include "admintext.h"
#include "otherdiary.h"
#include "progressline.h"
#include "sourcefiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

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
        const qulonglong code = digits.startsWith(u'x') ? digits.mid(1).toULongLong(&ok, 16) : digits.toULongLong(&ok, 10);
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
        throw ExchangeError(AdminText::tr("the entry of %1 is damaged: %2").arg(where, QStringLiteral("short")));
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

bool isGpgMessage(const QString &path)
{
    if (path.endsWith(QLatin1String(".encrypted")) || path.endsWith(QLatin1String(".gpg")))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(32);
    if (head.startsWith("-----BEGIN PGP MESSAGE"))
        return true;
    // An OpenPGP packet: a public-key or symmetric-key session key packet
    // (tags 1 and 3) or a compressed one, in the old or the new header form.
    if (head.isEmpty() || !(head.at(0) & 0x80))
        return false;
    const uchar first = static_cast<uchar>(head.at(0));
    const int tag = (first & 0x40) ? (first & 0x3F) : ((first >> 2) & 0x0F);
    return tag == 1 || tag == 3 || tag == 8 || tag == 18;
}

} // namespace

QString AlmanahFormat::plainText(const QByteArray &content, int version, const QString &where)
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

void AlmanahFormat::read(const QString &path, const std::function<void(ExchangeEntry &&)> &take, QStringList &skipped)
{
    SourceFiles::requireRegularFile(path);
    if (isGpgMessage(path))
        throw ExchangeError(AdminText::tr("%1 is encrypted with GPG. Close Almanah, decrypt it first "
                                          "(gpg --output diary.db --decrypt diary.db.encrypted), then import "
                                          "diary.db")
                                .arg(AdminIo::printable(path)));
    const QString shown = AdminIo::printable(path);
    try {
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
        if (!db.tableExists("entries"))
            throw ExchangeError(AdminText::tr("%1 is no Almanah diary: it has no table of entries").arg(shown));

        QHash<QDate, QStringList> tags;
        if (db.tableExists("entry_tag")) {
            SQLite::Statement tagRows(db, "SELECT year, month, day, tag FROM entry_tag ORDER BY rowid");
            while (tagRows.executeStep()) {
                const QDate day(tagRows.getColumn(0).getInt(), tagRows.getColumn(1).getInt(),
                                tagRows.getColumn(2).getInt());
                const SQLite::Column tag = tagRows.getColumn(3);
                tags[day] << QString::fromUtf8(static_cast<const char *>(tag.getBlob()), tag.getBytes());
            }
        }

        const bool hasVersion = [&db] {
            SQLite::Statement columns(db, "SELECT 1 FROM pragma_table_info('entries') WHERE name = 'version'");
            return columns.executeStep();
        }();
        SQLite::Statement count(db, "SELECT count(*) FROM entries");
        count.executeStep();
        ProgressLine progress(AdminText::tr("reading"), count.getColumn(0).getInt64());
        SQLite::Statement rows(db, hasVersion
                                       ? "SELECT year, month, day, content, version FROM entries ORDER BY year, month, day"
                                       : "SELECT year, month, day, content, 1 FROM entries ORDER BY year, month, day");
        qsizetype done = 0;
        while (rows.executeStep()) {
            progress.advance(done++);
            const int year = rows.getColumn(0).getInt();
            const int month = rows.getColumn(1).getInt();
            const int dayNumber = rows.getColumn(2).getInt();
            const QDate day(year, month, dayNumber);
            if (!day.isValid()) {
                skipped << AdminText::tr("skipped the entry of %1-%2-%3: no calendar day")
                               .arg(year)
                               .arg(month, 2, 10, QLatin1Char('0'))
                               .arg(dayNumber, 2, 10, QLatin1Char('0'));
                continue;
            }
            const SQLite::Column content = rows.getColumn(3);
            if (content.isNull()) {
                skipped << AdminText::tr("skipped the entry of %1: it has no content").arg(day.toString(Qt::ISODate));
                continue;
            }
            const QByteArray bytes(static_cast<const char *>(content.getBlob()), content.getBytes());
            const QString text = plainText(bytes, rows.getColumn(4).getInt(), day.toString(Qt::ISODate));
            take({EntryDate(day), OtherDiaryText::withTags(text, tags.value(day))});
        }
    } catch (const SQLite::Exception &error) {
        throw ExchangeError(AdminText::tr("%1 is no Almanah diary that can be read: %2")
                                .arg(shown, QString::fromUtf8(error.what())));
    }
}
