/*
 * Builds the Chinese texts for a diary that cannot be opened, is not found, has just been made or
 * is read-only. loadFailureMessage gives a missing diary a short text that points to
 * mossvale-admin init. Any other failure gets the path, a sentence from causeOf when one is known,
 * the note that the file was not changed, and the error's number and description. causeOf reads
 * store, diary-check and engine numbers, and the other functions only put paths into fixed texts.
 */
#include "loadfailure.h"

#include "diarycheck.h"
#include "diaryfile.h"

namespace {

// SQLite's primary result codes that a diary's opening meets.
constexpr int EngineBusy = 5;
constexpr int EngineDamaged = 11;
constexpr int EngineCannotOpen = 14;
constexpr int EngineNotADatabase = 26;

QString causeOf(int number)
{
    switch (number) {
    case StoreError::NotADiary:
        return QStringLiteral("这个位置是一个文件夹, 不是日记文件。");
    case DiaryCheck::EmptyFile:
        return QStringLiteral("这个文件是空的 (0 字节), 里面没有日记; 程序不会把它当作一本新日记。");
    case EngineNotADatabase:
        return QStringLiteral("这个文件不是日记数据库: 它的内容不是 SQLite 数据库, "
                              "也许被别的文件替换了, 或者文件头已经损坏。");
    case EngineDamaged:
        return QStringLiteral("这个文件已经损坏 (数据库的快速检查没有通过)。请用备份替换它。");
    case DiaryCheck::MissingTable:
        return QStringLiteral("文件里缺少日记需要的表。");
    case DiaryCheck::MissingField:
        return QStringLiteral("文件里的表缺少日记需要的字段。");
    case EngineBusy:
        // Whole seconds, cut down: 5000 ms gives 5, 2500 gives 2.
        return QStringLiteral("文件正被另一个程序占用, 等了 %1 秒仍没有释放。请关闭那个程序后再打开日记。")
            .arg(DiaryFile::BusyTimeoutMs / 1000);
    case EngineCannotOpen:
        return QStringLiteral("无法读取这个文件, 也许没有读取它的权限。");
    default:
        return {};
    }
}

} // namespace

QString loadFailureMessage(const QString &databasePath, const StoreError &error)
{
    if (error.number() == DiaryCheck::Missing)
        return QStringLiteral("找不到日记文件 %1。\n请先用 mossvale-admin init 创建日记。").arg(databasePath);

    QString message = QStringLiteral("无法打开日记文件 %1。\n").arg(databasePath);
    QString cause = causeOf(error.number());
    // Tried only when the full number matched nothing: the low byte of an extended engine code is
    // its primary code, so 261 & 0xff gives 5 and the busy sentence.
    if (cause.isEmpty())
        cause = causeOf(error.number() & 0xff); // an engine's extended code names its primary one
    if (!cause.isEmpty())
        message += cause + u'\n';
    message += QStringLiteral("程序没有改动这个文件。\n\n详细信息 (错误 %1): %2")
                   .arg(error.number())
                   .arg(error.description());
    return message;
}

QString missingDiaryMessage(const DiaryLocation::Places &places, const QString &path)
{
    return QStringLiteral("找不到日记文件。程序找过这两个地方:\n"
                          "%1 (程序所在的文件夹)\n"
                          "%2 (你的数据文件夹)\n\n"
                          "要在 %3 创建一本新日记吗?")
        .arg(places.portable, places.user, path);
}

QString createdMessage(const QString &path)
{
    return QStringLiteral("新日记已经创建: %1\n请输入刚才设定的密码打开它.").arg(path);
}

QString readOnlyMessage(const QString &databasePath)
{
    return QStringLiteral("日记文件 %1 是只读的, 可以查看, 但修改不能保存.").arg(databasePath);
}
