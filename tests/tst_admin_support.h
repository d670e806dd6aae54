// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Running the built mossvale-admin and reading a diary back, for its tests.
#include "store/diary.h"
#include "store/diaryentries.h"
#include "store/diaryformat.h"
#include "store/password.h"
#include "tests/testsupport.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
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

// Runs the built mossvale-admin, or a copy of it at `program`, in the test's
// own environment or in `environment`. Standard input holds the test
// diaries' password unless a test gives other input.
inline AdminRun runAdmin(const QStringList &arguments, const QByteArray &input = QByteArrayLiteral("secret\n"),
                         const QString &program = QStringLiteral(MOSSVALE_ADMIN),
                         const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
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

// Texts are read through the store, opened with `password` in a sealed diary.
inline StoredRows storedRows(const QString &path, const QString &password = QStringLiteral("secret"))
{
    Diary db = Diary::inspect(path);
    std::optional<DataKey> key;
    if (const auto row = db.passwordRow())
        key = Password::check(row->stored, password).key;
    StoredRows rows;
    DiaryEntries::forEach(
        db,
        [&](const DiaryEntry &entry) {
            rows.append(
                {QString::fromUtf8(entry.storedDate), entry.textIsNull ? QVariant() : QVariant(entry.decodedText())});
        },
        key ? &*key : nullptr);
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
