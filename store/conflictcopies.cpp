// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/conflictcopies.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace ConflictCopies {

bool isCopyOf(const QString &fileName, const QString &diaryFileName)
{
    const QFileInfo diary(diaryFileName);
    // completeBaseName keeps every dot but the last, so for data.backup.sql the stem is
    // data.backup and only .sql is the suffix; both are escaped so their dots match only dots.
    const QString stem = QRegularExpression::escape(diary.completeBaseName());
    // A diary without a suffix matches only copies whose names end right after the mark.
    const QString suffix = diary.suffix().isEmpty() ? QString() : QRegularExpression::escape(u'.' + diary.suffix());
    // Syncthing puts its mark before the last suffix; the others a bracket
    // that speaks of a conflicted copy.
    static const QString SyncthingMark = QStringLiteral("\\.sync-conflict-\\d{8}-\\d{6}-[A-Z0-9]{7}");
    static const QString BracketMark = QStringLiteral(" \\([^()/]*conflicted copy[^()/]*\\)");
    // Anchored at both ends: the whole name must be the stem, exactly one mark, then the suffix,
    // so the diary's own file never matches.
    const QRegularExpression name(QStringLiteral("^%1(?:%2|%3)%4$").arg(stem, SyncthingMark, BracketMark, suffix));
    return name.match(fileName).hasMatch();
}

QList<Copy> beside(const QString &diaryPath)
{
    const QFileInfo diary(diaryPath);
    QList<Copy> copies;
    // Hidden files are listed as well, folders never; listing by name gives copies with equal
    // times a fixed order.
    const QFileInfoList files
        = diary.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &file : files)
        if (isCopyOf(file.fileName(), diary.fileName()))
            copies.append(Copy{file.absoluteFilePath(), file.lastModified().toUTC()});
    // A stable sort keeps that name order among copies changed at the same instant.
    std::stable_sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) { return a.written < b.written; });
    return copies;
}

} // namespace ConflictCopies
