#pragma once

// Running the built mossvale-admin and reading a diary back, for its tests.
#include "testsupport.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

struct AdminRun
{
    int exitCode = -1;
    QByteArray out;
    QString err;
    QString outText() const { return QString::fromUtf8(out); }
    QStringList outLines() const { return outText().split(u'\n', Qt::SkipEmptyParts); }
};

// Runs the built mossvale-admin, or a copy of it at `program`.
inline AdminRun runAdmin(const QStringList &arguments, const QByteArray &input = {},
                         const QString &program = QStringLiteral(MOSSVALE_ADMIN))
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        process.kill();
    AdminRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The rows of yz as stored: the date text and the text, Null as an invalid
// QVariant, in date and row order.
using StoredRows = QList<QPair<QString, QVariant>>;

inline StoredRows storedRows(const QString &path)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT date, yz FROM yz ORDER BY date, rowid");
    StoredRows rows;
    while (query.executeStep()) {
        const SQLite::Column text = query.getColumn(1);
        rows.append({QString::fromUtf8(query.getColumn(0).getText()),
                     text.isNull() ? QVariant() : QVariant(QString::fromUtf8(text.getText()))});
    }
    return rows;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

