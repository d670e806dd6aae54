// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/benchdiary.h"
#include "store/diary.h"

#include "store/diaryentries.h"
#include "store/diaryfile.h"
#include "store/diaryformat.h"
#include "store/keyenvelope.h"
#include "store/password.h"

#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace BenchDiary {

namespace {

const QStringList Phrases = {
    QStringLiteral("今天天气很好,阳光照在窗台上,"),
    QStringLiteral("早上去公园散步,看见很多花和鸟。"),
    QStringLiteral("下午在图书馆看书,读了两章小说,"),
    QStringLiteral("晚上和朋友一起吃饭,聊了很久。"),
    QStringLiteral("工作有点忙,但是心情还不错;"),
    QStringLiteral("明天要早点起床,去车站接妈妈。"),
    QStringLiteral("Read a few pages of an old notebook, "),
    QStringLiteral("the tea went cold while I wrote. "),
    QStringLiteral("下雨了,路上的人都走得很快,"),
    QStringLiteral("买了一本新的日记本,封面是绿色的。"),
    QStringLiteral("Walked home along the river at dusk; "),
    QStringLiteral("想起小时候在外婆家的夏天。"),
};

} // namespace

QString entryText(qint64 index)
{
    // A small linear congruential walk over the phrases: cheap, and the same
    // in every run.
    quint64 state = static_cast<quint64>(index) * 6364136223846793005ULL + 1442695040888963407ULL;
    QString text = QStringLiteral("第%1天: ").arg(index + 1);
    // The top five bits of the state give 0 to 31 steps of ten characters; a top value of 3 asks
    // for 230. The loop below appends whole phrases, so the text can run past this by up to one
    // phrase.
    const int wanted = 200 + static_cast<int>(state >> 59) * 10; // 200 to 510 characters
    while (text.size() < wanted) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // Bits from 33 upward pick the phrase, so the same index walks the same sequence of
        // phrases every run.
        text += Phrases.at(static_cast<int>((state >> 33) % Phrases.size()));
    }
    return text;
}

void create(const QString &path, qint64 days, bool sealed)
{
    std::optional<DataKey> key;
    if (sealed) {
        DiaryFile::createSealed(path, Password);
        // This read-only connection lives only in this block. It is closed before the read-write
        // one below opens.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        // The key comes from the stored password row, opened with the benchmark password.
        key = KeyEnvelope::open(DiaryFormat::readPasswordRow(db)->stored.toString(), Password);
    } else {
        DiaryFile::createPlain(path, Password::hash(Password));
    }

    Diary diary = Diary::adopt(std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE), path);
    SQLite::Database &db = diary.connection();
    // Only this filling connection skips the disk flushes: the file is
    // written whole before anything reads it.
    db.exec("PRAGMA synchronous = OFF");
    db.exec("PRAGMA journal_mode = MEMORY");
    Diary::Transaction transaction(diary);
    // For a plain diary `key` is empty, so the writer is given nullptr instead of a key.
    DiaryEntries::Writer writer(diary, key ? &*key : nullptr);
    QDate day = FirstDay;
    for (qint64 i = 0; i < days; ++i, day = day.addDays(1))
        writer.add(EntryDate(day), entryText(i).toUtf8());
    transaction.commit();
    // Runs after the commit so the finished file is left with the on-disk rollback journal rather
    // than the in-memory one.
    db.exec("PRAGMA journal_mode = DELETE");
}

} // namespace BenchDiary
