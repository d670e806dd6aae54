// SPDX-License-Identifier: GPL-3.0-or-later
// The diary as a book from the main window (Ctrl+Shift+P): the days asked
// for, written as the same PDF that `mossvale-admin export --format pdf`
// makes, on a thread of its own behind the progress window.
#include "book/diarybook.h"
#include "forms/form1.h"
#include "shell/boxes.h"
#include "shell/failurepolicy.h"
#include "shell/progresswait.h"
#include "store/datetext.h"
#include "store/diary.h"
#include "store/ownerfile.h"
#include "store/samefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// "2024-01-01 2024-12-31", in ISO or as the window shows days; one day
// alone is that day; nothing, every day. False when the text is no range.
bool readRange(const QString &text, QDate &from, QDate &to)
{
    const QStringList days = text.split(QRegularExpression(QStringLiteral("\\s+|至|~|--")), Qt::SkipEmptyParts);
    if (days.isEmpty())
        return true;
    if (days.size() > 2)
        return false;
    from = DateText::toDate(days.constFirst());
    to = DateText::toDate(days.constLast());
    return from.isValid() && to.isValid() && from <= to;
}

} // namespace

void Form1::printBook()
{
    if (!m_follower.followOrTell(Activity::PrintingBook))
        return;
    QDate from, to;
    if (!readRange(InputBox(BookRangePrompt), from, to)) {
        MsgBox(BookRangeRefused);
        return;
    }
    QString path
        = boxes().saveFileBox(BookFileTitle, DiaryBook::Name + QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    if (isSameFile(path, Data1.DatabaseName())) {
        MsgBox(BookOverDiaryRefused);
        return;
    }
    // The thread works with a duplicate of the key and a connection of its own.
    std::optional<DataKey> ownKey;
    if (key())
        ownKey.emplace(key()->duplicate());
    const QString diaryPath = Data1.DatabaseName();
    qsizetype days = 0;
    const bool written = runHandler(Activity::PrintingBook, [&] {
        runWithProgress(BookProgress, [&] {
            Diary diary = Diary::inspect(diaryPath);
            const DiaryBook::Book book{DiaryBook::readDays(diary, ownKey ? &*ownKey : nullptr, from, to), from, to};
            days = book.days.size();
            // Whole or not at all, the owner's alone, as every file the program writes.
            const QFileInfo target(path);
            OwnerFile::writeWhole(
                path, target.dir().filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".part-")),
                DiaryBook::pdf(book, DiaryBook::localePageSize()), OwnerFile::Replace::Allowed);
        });
    });
    if (written)
        MsgBox(bookWrittenMessage(static_cast<int>(days), path));
}
