// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/commands/verifycommand.h"

#include "store/diary.h"
#include "store/diarybackup.h"
#include "store/draftfile.h"
#include "store/legacydraft.h"
#include "store/storeerror.h"
#include "tools/common/admincli.h"
#include "tools/common/adminio.h"
#include "tools/common/admintext.h"
#include "tools/common/diaryunlock.h"
#include "tools/report/diaryreport.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <sys/stat.h>

namespace {

// Long enough for the integrity check of a diary of many years.
constexpr std::chrono::minutes CheckLimit{5};

// The diary and its folder are their owner's alone (0600, 0700), as init makes them.
QStringList exposure(const QString &databasePath)
{
    QStringList found;
    const QString folder = QFileInfo(databasePath).absolutePath();
    for (const auto &[path, what] :
         {std::pair{databasePath, AdminText::tr("the diary file")}, std::pair{folder, AdminText::tr("its folder")}}) {
        struct stat info
        { };
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & 077) != 0)
            found << AdminText::tr("%1 %2 lets other users in (mode %3); chmod %4 makes it the owner's alone")
                         .arg(what, path, QString::number(info.st_mode & 0777, 8),
                              S_ISDIR(info.st_mode) ? QStringLiteral("700") : QStringLiteral("600"));
    }
    return found;
}

} // namespace

namespace {

// The age of the diary's newest backup in the folder the program and
// `backup` use by default; a week without one earns a warning.
QString newestBackup(Diary &diary, const QString &databasePath, QStringList &warnings)
{
    const QString folder = DiaryBackup::defaultFolder(databasePath);
    QList<DiaryBackup::Backup> backups;
    try {
        backups = DiaryBackup::backupsOf(diary, databasePath, folder);
    } catch (const StoreError &) {
        return AdminText::tr("unknown"); // a file that is no database has no identity
    }
    if (backups.isEmpty()) {
        warnings << AdminText::tr("there is no backup of the diary in %1").arg(folder);
        return AdminText::tr("none");
    }
    const qint64 hours = backups.first().made.secsTo(QDateTime::currentDateTimeUtc()) / 3600;
    if (hours >= 7 * 24)
        warnings << AdminText::tr("the newest backup is %1 days old").arg(hours / 24);
    return AdminText::tr("%1 (%2 hours old)").arg(QFileInfo(backups.first().path).fileName(), QString::number(hours));
}

// Text typed in the windows and never saved lies in this machine's draft
// until the next right password offers it back; the release before kept it
// beside the diary, where it is still offered while this machine has none.
// Its presence and age; with the key, it must open. Nothing when there is no
// draft at `path`.
struct DraftWords
{
    QString state; // %1 the path, %2 its age, %3 encrypted or in the clear, and what becomes of it
    QString doesNotOpenWarning;
};

std::optional<QString> draftState(Diary &diary, const QString &path, const DataKey *key, const DraftWords &words,
                                  QStringList &warnings)
{
    const std::optional<DraftFile::Presence> draft = DraftFile::presence(path);
    if (!draft)
        return std::nullopt;
    const qint64 minutes = draft->written.secsTo(QDateTime::currentDateTimeUtc()) / 60;
    const QString age = minutes < 120 ? AdminText::tr("%1 minutes old").arg(minutes)
                                      : AdminText::tr("%1 hours old").arg(minutes / 60);
    if (key) {
        try {
            DraftFile::read(path, key, diary.draftBinding());
        } catch (const StoreError &error) {
            warnings << words.doesNotOpenWarning + error.description();
        }
    }
    return words.state.arg(path, age, draft->sealed ? AdminText::tr("encrypted") : AdminText::tr("in the clear"));
}

} // namespace

int runVerify(const QString &databasePath, bool openTexts)
{
    std::optional<Diary> diary;
    std::optional<StoreError> refusal;
    try {
        diary = Diary::open(databasePath);
    } catch (const StoreError &error) {
        if (!QFileInfo(databasePath).isFile())
            return AdminIo::fail(AdminText::tr("%1 cannot be used: %2").arg(databasePath, error.description()));
        // The store refuses a file it cannot use; looking at it read-only
        // still tells the keeper what is wrong with it, and changes nothing.
        refusal = error;
        diary = Diary::inspect(databasePath);
    }
    // A sealed diary's texts are opened too, with its password, unless only
    // the structure is wanted: every entry must open.
    std::optional<DataKey> key;
    if (openTexts && !refusal) {
        if (const auto row = diary->passwordRow())
            key = unlockTexts(row->stored);
    }
    Diary::WorkLimit limit(*diary, CheckLimit);
    DiaryReport report = inspectDiary(*diary, key ? &*key : nullptr);
    if (limit.passed())
        return AdminIo::fail(AdminText::tr("the check of %1 ran past its time limit and was stopped: the file "
                                           "may be built to make a reader run for ever.")
                                 .arg(databasePath));
    report.warnings << exposure(databasePath);
    if (report.sealed && !key)
        AdminIo::message(AdminText::tr("the texts were not opened: only the structure was checked."));
    if (refusal && report.usable())
        report.problems << AdminText::tr("the diary cannot be opened: ") + refusal->description();
    const QString backup = newestBackup(*diary, databasePath, report.warnings);
    const DataKey *textKey = key ? &*key : nullptr;
    const QString draft
        = draftState(*diary, DraftFile::pathFor(databasePath), textKey,
                     {AdminText::tr("%1 (%2, %3); the windows offer it back after the next right password"),
                      AdminText::tr("the unsaved draft does not open: ")},
                     report.warnings)
              .value_or(AdminText::tr("none"));
    const std::optional<QString> draftBeside
        = draftState(*diary, LegacyDraft::pathFor(databasePath), textKey,
                     {AdminText::tr("%1 (%2, %3), left by an earlier release; the windows offer it back after the "
                                    "next right password while this machine has no draft of its own, and then "
                                    "remove it"),
                      AdminText::tr("the unsaved draft beside the diary does not open: ")},
                     report.warnings);
    for (const QString &line : report.lines())
        AdminIo::resultLine(line);
    AdminIo::resultLine(AdminText::tr("newest backup: ") + backup);
    AdminIo::resultLine(AdminText::tr("unsaved draft: ") + draft);
    if (draftBeside)
        AdminIo::resultLine(AdminText::tr("unsaved draft beside the diary: ") + *draftBeside);
    if (!report.usable())
        return AdminIo::fail(
            AdminText::tr("%1 cannot be used as it is (%2).")
                .arg(databasePath,
                     AdminIo::counted(report.problems.size(), AdminText::tr("problem"), AdminText::tr("problems"))));
    AdminIo::message(AdminText::tr("%1 is a usable diary.").arg(databasePath));
    return AdminIo::Success;
}

void addVerifyCommand(AdminCli &cli)
{
    auto noPassword = std::make_shared<bool>(false);
    CLI::App *verify
        = cli.addCommand("verify",
                         AdminText::tr("Check the diary: SQLite's integrity check, the tables and fields, the "
                                       "password row, and rows the windows cannot show. Exits 1 when the diary "
                                       "cannot be used as it is.")
                             .toStdString());
    verify->add_flag("--no-password", *noPassword,
                     AdminText::tr("For an encrypted diary: check the structure alone, without asking for the password")
                         .toStdString());
    verify->callback([&cli, noPassword] { cli.run([&] { return runVerify(cli.database(), !*noPassword); }); });
}
