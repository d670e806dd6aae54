// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/storemessages.h"

#include "store/datetext.h"
#include "store/diaryfile.h"

namespace {

using Cause = StoreError::Cause;

// Why a diary could not be opened, for the load message.
QString openingCause(const StoreError &error)
{
    // The store codes named here are looked at first, so one of them wins over whatever its cause
    // would say; any other code falls through to the switch on the cause.
    switch (error.code()) {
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
        // Rounded up to whole seconds: 5000 ms gives 5 and 2500 gives 3, so the text never names
        // fewer seconds than the wait.
        return QStringLiteral("文件正被另一个程序占用, 等了 %1 秒仍没有释放。请关闭那个程序后再打开日记。")
            .arg((DiaryFile::busyTimeoutMs() + 999) / 1000);
    case Cause::Unreadable:
    case Cause::NoPermission:
        return QStringLiteral("无法读取这个文件, 也许没有读取它的权限。");
    case Cause::IoError:
        return QStringLiteral("读取这个文件时系统出错 (输入/输出错误), 也许磁盘有问题。");
    case Cause::OutOfMemory:
        return QStringLiteral("内存不足。请关闭一些程序后再试。");
    case Cause::PasswordLibrary:
        return QStringLiteral("密码库无法工作 (也许内存不足)。文件本身没有问题。");
    case Cause::EnvelopeDamaged:
        return QStringLiteral("日记的密钥信封已损坏, 没有密码能打开它。请用备份替换这个文件。");
    // Any other cause gives the empty text, and loadFailureMessage then leaves the cause line out.
    default:
        return {};
    }
}

// Why a handler's store work failed, for the run-time error message.
QString handlerCause(Activity activity, Cause cause)
{
    // A listed cause names the trouble whatever the activity; Cause::Other, or a cause not listed,
    // falls through to the activity's own words below.
    switch (cause) {
    case Cause::Busy:
        return QStringLiteral("日记文件正被另一个程序占用。");
    case Cause::ReadOnly:
        return QStringLiteral("日记文件是只读的, 或者它所在的文件夹不能写入。");
    case Cause::NoPermission:
        return QStringLiteral("系统不允许程序在那里读写 (没有权限)。");
    case Cause::DiskFull:
        return QStringLiteral("磁盘已满。");
    case Cause::Damaged:
        return QStringLiteral("日记文件已经损坏。");
    case Cause::NotADiary:
        return QStringLiteral("日记文件不是日记数据库, 或者缺少日记需要的表和字段。");
    case Cause::Missing:
        return QStringLiteral("找不到日记文件, 也许它被移走或删除了。");
    case Cause::NotAFolder:
        return QStringLiteral("需要文件夹的地方有一个文件挡住了。");
    case Cause::AlreadyExists:
        return QStringLiteral("那里已经有一个文件, 程序不会覆盖它。");
    case Cause::Unreadable:
        return QStringLiteral("无法打开日记文件, 也许没有权限。");
    case Cause::IoError:
        return QStringLiteral("读写文件时系统出错 (输入/输出错误), 也许磁盘有问题。");
    case Cause::OutOfMemory:
        return QStringLiteral("内存不足。");
    case Cause::NoCurrentRecord:
        return QStringLiteral("没有当前的日记: 这一天的日记已经不在了。");
    case Cause::NoPassword:
        return QStringLiteral("日记文件里没有存密码, 任何密码都打不开它。");
    case Cause::Refused:
        return QStringLiteral("日记不接受这个操作。");
    case Cause::PasswordLibrary:
        return QStringLiteral("密码库无法工作 (也许内存不足)。");
    case Cause::EntryDamaged:
        return QStringLiteral("日记的加密内容已损坏, 无法读取。");
    case Cause::EntryPlanted:
        return QStringLiteral("这篇日记不是本程序写的: 日记全部加密了, 它却没有加密, 可能被人改过。");
    case Cause::EnvelopeDamaged:
        return QStringLiteral("日记的密钥信封已损坏, 没有密码能打开它。");
    case Cause::WrongPassword:
        return QStringLiteral("日记是加密的, 需要正确的密码。");
    case Cause::Stopped:
        return QStringLiteral("操作被中止了。");
    case Cause::Other:
        break;
    }
    switch (activity) {
    case Activity::Creating:
        return QStringLiteral("创建日记时出错了。");
    case Activity::Backup:
        return QStringLiteral("做备份时出错了。");
    case Activity::PrintingBook:
        return QStringLiteral("印书时出错了。");
    case Activity::Merging:
        return QStringLiteral("合并冲突副本时出错了。");
    // Opening, checking the password, loading a day, saving a change and changing the password all
    // share this plain sentence.
    default:
        return QStringLiteral("日记文件出错了。");
    }
}

// What became of the user's work: only a refused change has typed text
// waiting in a window; everything else says what stayed as it was.
QString aftermath(Activity activity)
{
    switch (activity) {
    case Activity::Opening:
        return QStringLiteral("程序没有改动这个文件。");
    case Activity::PasswordCheck:
        return QStringLiteral("日记没有打开, 文件没有改动。");
    case Activity::Creating:
        return QStringLiteral("日记没有创建, 什么也没有留下。");
    case Activity::LoadingDay:
        return QStringLiteral("没有读出日记, 日记文件没有改动。");
    case Activity::SavingChange:
        return QStringLiteral("这次的改动没有保存, 输入的文字还在窗口里。");
    case Activity::PasswordChange:
        return QStringLiteral("密码没有改, 还是原来的密码。");
    case Activity::Backup:
        return QStringLiteral("这次没有做备份, 日记本身没有改动。");
    case Activity::PrintingBook:
        return QStringLiteral("书没有印成, 日记本身没有改动。");
    case Activity::Merging:
        return QStringLiteral("副本没有合并, 日记本身没有改动, 副本还在原处。");
    }
    // Reached only for a value outside the listed activities, which gets the empty text.
    return {};
}

// What the user can do about it, if anything.
QString advice(Activity activity, Cause cause)
{
    // Only a change being saved has text waiting in a window, so only then is the user told to
    // copy it elsewhere first.
    const bool typedText = activity == Activity::SavingChange;
    switch (cause) {
    case Cause::Busy:
        return QStringLiteral("等那个程序放开日记文件后再试一次。");
    case Cause::ReadOnly:
    case Cause::NoPermission:
    case Cause::DiskFull:
    case Cause::IoError:
    case Cause::OutOfMemory:
    case Cause::NotAFolder:
    case Cause::AlreadyExists:
        return typedText ? QStringLiteral("解决上面的问题后再试一次, 或者先把文字复制到别处。")
                         : QStringLiteral("解决上面的问题后再试一次。");
    case Cause::Damaged:
    case Cause::NotADiary:
    case Cause::Missing:
    case Cause::Unreadable:
    case Cause::EnvelopeDamaged:
    case Cause::NoPassword:
        // Creating gets no advice for these causes; every other activity is sent to mossvale-admin
        // verify and the backups.
        if (activity == Activity::Creating)
            return {};
        return typedText ? QStringLiteral("请先把文字复制到别处, 再用 mossvale-admin verify 检查日记, "
                                          "需要时用备份恢复。")
                         : QStringLiteral("请用 mossvale-admin verify 检查日记, 需要时用备份恢复。");
    // Any cause not listed, Cause::Other included, brings no advice.
    default:
        return {};
    }
}

// The engine's number and words, or the store's, last of all.
QString detail(const StoreError &error)
{
    const EngineCode &engine = error.engine();
    QString number;
    // An engine code whose extended code differs shows both, as "SQLite 错误 5, 扩展代码 261"; equal
    // codes show one. A system code gets its own label, and without an engine code the store's own
    // code is shown.
    if (engine.isSqlite())
        number = engine.extended != engine.code
            ? QStringLiteral("SQLite 错误 %1, 扩展代码 %2").arg(engine.code).arg(engine.extended)
            : QStringLiteral("SQLite 错误 %1").arg(engine.code);
    else if (engine.isSystem())
        number = QStringLiteral("系统错误 %1").arg(engine.code);
    else
        number = QStringLiteral("错误 %1").arg(int(error.code()));
    return QStringLiteral("详细信息 (%1): %2").arg(number, error.description());
}

// Puts together the cause, a newline, the aftermath, the advice written straight after it, a blank
// line and the details. For example, SavingChange with DiskFull gives 磁盘已满。, a newline, the
// aftermath sentence followed at once by the advice to copy the text elsewhere, then a blank line
// and the 详细信息 line; with no advice, the aftermath runs straight into the blank line.
QString joined(Activity activity, const QString &cause, Cause kind, const QString &details)
{
    QString message = cause + u'\n' + aftermath(activity);
    const QString more = advice(activity, kind);
    if (!more.isEmpty())
        message += more;
    return message + QStringLiteral("\n\n") + details;
}

} // namespace

QString loadFailureMessage(const QString &databasePath, const StoreError &error)
{
    // A vanished diary gets only the pointer to init, without the aftermath or the details.
    if (error.cause() == Cause::Missing)
        return QStringLiteral("找不到日记文件 %1。\n请先用 mossvale-admin init 创建日记。").arg(databasePath);

    QString message = QStringLiteral("无法打开日记文件 %1。\n").arg(databasePath);
    // Empty for a cause openingCause does not know; the message then goes straight from the path
    // line to the aftermath.
    const QString cause = openingCause(error);
    if (!cause.isEmpty())
        message += cause + u'\n';
    return message + aftermath(Activity::Opening) + QStringLiteral("\n\n") + detail(error);
}

QString missingDiaryMessage(const DiaryLocation::Places &places, const QString &path)
{
    // There are three forms. A path equal to neither place gets a short text naming only that
    // path. Otherwise, an empty portable place lists the user's data folder alone, and a non-empty
    // one lists both places.
    if (path != places.portable && path != places.user) // named on the command line
        return QStringLiteral("找不到日记文件 %1。\n\n要在这里创建一本新日记吗?").arg(path);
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

QString foundInFolderMessage(const QString &path)
{
    return QStringLiteral("这个文件夹里已经有日记: %1\n没有创建新日记. 请输入这本日记的密码打开它.").arg(path);
}

QString rememberedMissingMessage(const QString &remembered, const QString &path)
{
    return QStringLiteral("上次打开的日记 %1 现在找不到 (也许是硬盘没接上, 或者文件夹搬走了).\n这次打开的是 %2.")
        .arg(remembered, path);
}

QString mergeOfferMessage(const ConflictCopies::Copy &copy, std::optional<qsizetype> differingDays)
{
    // An empty differingDays picks the text about the copy's other password; a count of 0 still
    // gives the day-count text, "0 天不同".
    const QString difference = differingDays ? QStringLiteral("它和日记有 %1 天不同.").arg(*differingDays)
                                             : QStringLiteral("它的密码和这本日记的不一样, 合并时要输入它的密码.");
    // The copy's time is turned to local time before it is written as a date.
    return QStringLiteral("日记旁边有同步服务留下的冲突副本 (两台电脑在同步之前都改过这本日记):\n    %1 (%2)\n%3\n"
                          "现在把它合并进日记吗? 两边都改过的日子两份文字都会留下; 合并以后副本移到备份文件夹里.")
        .arg(copy.path, DateText::fromDateTime(copy.written.toLocalTime()), difference);
}

// `copy` is named only when the move to the backup folder failed; otherwise `keptAs` names where
// it went.
QString mergedMessage(const DiaryMerge::Report &report, const QString &copy, const std::optional<QString> &keptAs)
{
    // The three counts are the sizes of the report's lists; the two lists of days that need a look
    // are added only when they are non-empty.
    QString text = QStringLiteral("副本合并好了: 加进 %1 天, 改了 %2 天, 删掉 %3 天.")
                       .arg(report.added.size())
                       .arg(report.updated.size())
                       .arg(report.deleted.size());
    if (!report.keptBoth.isEmpty())
        text += QStringLiteral("\n这几天两边都改过, 两份文字都留下了 (中间有一行标记), 请看一看:\n    %1")
                    .arg(report.keptBoth.join(QStringLiteral(", ")));
    if (!report.keptOverDeletion.isEmpty())
        text += QStringLiteral("\n这几天一边改过, 另一边删掉了, 改过的文字留下了:\n    %1")
                    .arg(report.keptOverDeletion.join(QStringLiteral(", ")));
    if (!keptAs)
        return text + QStringLiteral("\n副本没能移到备份文件夹里, 还在 %1; 它已经合并过了, 可以删掉.").arg(copy);
    return text + QStringLiteral("\n副本移到了 %1.").arg(*keptAs);
}

QString ownChangesBackMessage(const DiaryMerge::Report &report)
{
    // Every day whose change was put back, in the order added, updated, deleted, kept over
    // deletion; days kept both ways are listed apart below. An empty list ends the sentence with a
    // full stop instead.
    const QStringList back = report.added + report.updated + report.deleted + report.keptOverDeletion;
    QString text = QStringLiteral("日记文件被同步服务换成了另一台电脑的, 里面缺了这台电脑上的修改, 已经放回去了");
    if (!back.isEmpty())
        text += QStringLiteral(":\n    %1").arg(back.join(QStringLiteral(", ")));
    else
        text += u'.';
    if (!report.keptBoth.isEmpty())
        text += QStringLiteral("\n这几天两台电脑都改过, 两份文字都留下了 (中间有一行标记), 请看一看:\n    %1")
                    .arg(report.keptBoth.join(QStringLiteral(", ")));
    return text;
}

QString ownChangesNotBackMessage(const StoreError &error)
{
    // Shows the store's own number and description, not the engine text that detail builds.
    return QStringLiteral("日记文件被换过了, 这台电脑上的修改没能放回去 (错误 %1: %2).\n"
                          "这些修改还留在这台电脑上, 日记文件没有改动.")
        .arg(error.number())
        .arg(error.description());
}

QString diaryAlreadyOpenMessage(const QString &databasePath)
{
    return QStringLiteral("日记 %1 已经打开了, 请回到已经打开的日记窗口.\n同一本日记不能同时打开两次.")
        .arg(databasePath);
}

QString doubtfulLockQuestion(const QString &databasePath, const QDateTime &written)
{
    // The lock file's time is shown as given, with no turn to local time as in the merge offer.
    return QStringLiteral("日记 %1 好像已经被别的程序打开了: 锁文件是空的或者读不出来, 不知道是谁留下的, "
                          "最后修改于 %2.\n"
                          "如果确定现在没有别的窗口打开着这本日记, 可以接管它; 否则请退出, 以免两边同时修改.")
        .arg(databasePath, DateText::fromDateTime(written));
}

QString lockFromAnotherMachineMessage(const QString &host)
{
    return QStringLiteral("这本日记也许还在另一台电脑 (%1) 上开着, 请不要在两边同时修改.").arg(host);
}

QString replacedByNoDiaryMessage(const QString &databasePath, const StoreError &error)
{
    // This local text hides the aftermath function of the same name inside this body.
    const QString aftermath = QStringLiteral("这次什么都没有做, 窗口里的文字都还在.");
    // Missing gets its own sentence; every other cause shows the error's number and description.
    if (error.cause() == StoreError::Cause::Missing)
        return QStringLiteral("日记文件 %1 不见了 (被移走或删掉了). ").arg(databasePath) + aftermath;
    return QStringLiteral("日记文件 %1 被换成了打不开的文件 (错误 %2: %3). ")
               .arg(databasePath)
               .arg(error.number())
               .arg(error.description())
        + aftermath;
}

QString readOnlyMessage(const QString &databasePath)
{
    return QStringLiteral("日记文件 %1 是只读的, 可以查看, 但修改不能保存.").arg(databasePath);
}

QString diarySealedMessage(const QStringList &removedLeftovers)
{
    QString text = QStringLiteral("日记已经加密: 从现在起, 没有密码就读不出日记的内容。\n"
                                  "以前做的备份和导出的文件没有加密, 没有密码也能读; 如果介意, 请删除它们。");
    // The leftovers line comes only with a non-empty list, its names joined by commas.
    if (!removedLeftovers.isEmpty())
        text += QStringLiteral("\n上次加密被打断时留下的未加密副本已经清除并删除: ")
            + removedLeftovers.join(QStringLiteral(", "));
    return text;
}

QString diaryStaysUnsealedMessage(const QString &databasePath, const StoreError *failure)
{
    // A null failure gives the not-writable text. Otherwise the cause is read as for a password
    // check, so Cause::Other gives the plain 日记文件出错了, followed by a blank line and the details.
    if (!failure)
        return QStringLiteral("日记文件 %1 不能写入, 所以日记仍然没有加密: 没有密码也能读出它的内容。")
            .arg(databasePath);
    return QStringLiteral("日记没能加密, 仍然和以前一样没有加密; 下次输入密码时会再试一次。\n")
        + handlerCause(Activity::PasswordCheck, failure->cause()) + QStringLiteral("\n\n") + detail(*failure);
}

QString sealingProgressText()
{
    return QStringLiteral("正在加密日记, 请稍候……");
}

QString resealingProgressText()
{
    return QStringLiteral("正在用新密码重新加密日记, 请稍候……");
}

QString passwordCheckProgressText()
{
    return QStringLiteral("正在核对密码, 请稍候……");
}

QString replacedFileProgressText()
{
    return QStringLiteral("日记文件被换过了, 正在打开并检查新的文件, 请稍候……");
}

QString ownChangesProgressText()
{
    return QStringLiteral("正在对照这台电脑上的修改和日记文件, 请稍候……");
}

// The cause sentence and the advice both come from the error's cause.
QString failureMessage(Activity activity, const StoreError &error)
{
    return joined(activity, handlerCause(activity, error.cause()), error.cause(), detail(error));
}

// For failures with no store cause: Cause::Other makes advice give nothing, and the details get
// the bare 详细信息 prefix with no number.
QString failureMessage(Activity activity, const QString &cause, const QString &details)
{
    return joined(activity, cause, Cause::Other, QStringLiteral("详细信息: ") + details);
}
