// SPDX-License-Identifier: GPL-3.0-or-later
#include "storemessages.h"

#include "diaryfile.h"

namespace {

using Cause = StoreError::Cause;

// Why a diary could not be opened, for the load message.
QString openingCause(const StoreError &error)
{
    switch (error.number()) {
    case StoreError::IsAFolder:
        return QStringLiteral("这个位置是一个文件夹, 不是日记文件。");
    case StoreError::EmptyFile:
        return QStringLiteral("这个文件是空的 (0 字节), 里面没有日记; 程序不会把它当作一本新日记。");
    case StoreError::MissingTable:
        return QStringLiteral("文件里缺少日记需要的表。");
    case StoreError::MissingField:
        return QStringLiteral("文件里的表缺少日记需要的字段。");
    default:
        break;
    }
    switch (error.cause()) {
    case Cause::NotADiary:
        return QStringLiteral("这个文件不是日记数据库: 它的内容不是 SQLite 数据库, "
                              "也许被别的文件替换了, 或者文件头已经损坏。");
    case Cause::Damaged:
        return QStringLiteral("这个文件已经损坏 (数据库的快速检查没有通过)。请用备份替换它。");
    case Cause::Busy:
        return QStringLiteral("文件正被另一个程序占用, 等了 %1 秒仍没有释放。请关闭那个程序后再打开日记。")
            .arg((DiaryFile::busyTimeoutMs() + 999) / 1000);
    case Cause::Unreadable:
        return QStringLiteral("无法读取这个文件, 也许没有读取它的权限。");
    case Cause::IoError:
        return QStringLiteral("读取这个文件时系统出错 (输入/输出错误), 也许磁盘有问题。");
    case Cause::OutOfMemory:
        return QStringLiteral("内存不足。请关闭一些程序后再试。");
    case Cause::PasswordLibrary:
        return QStringLiteral("密码库无法工作 (也许内存不足)。文件本身没有问题。");
    case Cause::EntryDamaged:
        return QStringLiteral("日记的密钥信封已损坏, 没有密码能打开它。请用备份替换这个文件。");
    default:
        return {};
    }
}

// Why a change or a reading failed, for the run-time error message.
QString handlerCause(Cause cause)
{
    switch (cause) {
    case Cause::Busy:
        return QStringLiteral("日记文件正被另一个程序占用。");
    case Cause::ReadOnly:
        return QStringLiteral("日记文件是只读的, 或者它所在的文件夹不能写入。");
    case Cause::DiskFull:
        return QStringLiteral("磁盘已满。");
    case Cause::Damaged:
        return QStringLiteral("日记文件已经损坏。");
    case Cause::NotADiary:
        return QStringLiteral("日记文件不是日记数据库, 或者缺少日记需要的表和字段。");
    case Cause::Missing:
        return QStringLiteral("找不到日记文件, 也许它被移走或删除了。");
    case Cause::Unreadable:
        return QStringLiteral("无法打开日记文件, 也许没有权限。");
    case Cause::IoError:
        return QStringLiteral("读写日记文件时系统出错 (输入/输出错误), 也许磁盘有问题。");
    case Cause::OutOfMemory:
        return QStringLiteral("内存不足。");
    case Cause::NoCurrentRecord:
        return QStringLiteral("没有当前的日记: 这一天的日记已经不在了。");
    case Cause::Refused:
        return QStringLiteral("日记不接受这个操作。");
    case Cause::PasswordLibrary:
        return QStringLiteral("密码库无法工作 (也许内存不足)。");
    case Cause::EntryDamaged:
        return QStringLiteral("日记的加密内容已损坏, 无法读取。");
    case Cause::WrongPassword:
        return QStringLiteral("日记是加密的, 需要正确的密码。");
    case Cause::Other:
        break;
    }
    return QStringLiteral("日记文件出错了。");
}

// What became of the user's work.
QString aftermath(Cause cause)
{
    switch (cause) {
    case Cause::Busy:
        return QStringLiteral("这次的改动没有保存, 输入的文字还在窗口里。等那个程序放开日记文件后再试一次。");
    case Cause::ReadOnly:
    case Cause::DiskFull:
    case Cause::IoError:
    case Cause::OutOfMemory:
        return QStringLiteral("这次的改动没有保存, 输入的文字还在窗口里。解决上面的问题后再试一次, "
                              "或者先把文字复制到别处。");
    case Cause::Damaged:
    case Cause::NotADiary:
    case Cause::Missing:
    case Cause::Unreadable:
        return QStringLiteral("这次的改动没有保存, 输入的文字还在窗口里。请先把文字复制到别处, "
                              "再用 mossvale-admin verify 检查日记, 需要时用备份恢复。");
    default:
        return QStringLiteral("这次的改动没有保存, 输入的文字还在窗口里。");
    }
}

} // namespace

QString loadFailureMessage(const QString &databasePath, const StoreError &error)
{
    if (error.cause() == Cause::Missing)
        return QStringLiteral("找不到日记文件 %1。\n请先用 mossvale-admin init 创建日记。").arg(databasePath);

    QString message = QStringLiteral("无法打开日记文件 %1。\n").arg(databasePath);
    const QString cause = openingCause(error);
    if (!cause.isEmpty())
        message += cause + u'\n';
    message += QStringLiteral("程序没有改动这个文件。\n\n详细信息 (错误 %1): %2")
                   .arg(error.number())
                   .arg(error.description());
    return message;
}

QString missingDiaryMessage(const DiaryLocation::Places &places, const QString &path)
{
    if (places.portable.isEmpty()) // an installed program looks in one place only
        return QStringLiteral("找不到日记文件。程序找过这个地方:\n"
                              "%1 (你的数据文件夹)\n\n"
                              "要在 %2 创建一本新日记吗?")
            .arg(places.user, path);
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

QString diaryAlreadyOpenMessage(const QString &databasePath)
{
    return QStringLiteral("日记 %1 已经打开了, 请回到已经打开的日记窗口.\n同一本日记不能同时打开两次.")
        .arg(databasePath);
}

QString readOnlyMessage(const QString &databasePath)
{
    return QStringLiteral("日记文件 %1 是只读的, 可以查看, 但修改不能保存.").arg(databasePath);
}

QString handlerFailureMessage(const StoreError &error)
{
    return handlerCause(error.cause()) + u'\n' + aftermath(error.cause()) + QStringLiteral("\n\n详细信息: ")
           + error.description();
}
