// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/commands/encryptcommand.h"

#include "store/diary.h"
#include "store/diaryencryption.h"
#include "store/diarylock.h"
#include "store/password.h"
#include "store/storeerror.h"
#include "tools/common/admincli.h"
#include "tools/common/adminio.h"
#include "tools/common/admintext.h"
#include "tools/common/diaryunlock.h"
#include "tools/common/passwordprompt.h"

namespace {

// The diary's password, checked against its envelope, its hash (or the clear
// text of a diary made by hand) before anything is written; with the key it
// opened, in a sealed diary.
struct CheckedPassword
{
    SecretText password;
    Password::Check check;
};

CheckedPassword askForPassword(const QVariant &stored)
{
    std::optional<std::string> typed = readPassword(AdminText::tr("Diary password: ").toStdString());
    if (!typed)
        throw StoreError(StoreError::WrongPassword, AdminText::tr("no password was given; nothing was changed"));
    CheckedPassword checked{typedPassword(std::move(*typed)), {}};
    checked.check = Password::check(stored, checked.password.text());
    if (!checked.check.matched)
        throw StoreError(StoreError::WrongPassword, AdminText::tr("wrong password; nothing was changed"));
    return checked;
}

// Copies an interrupted encryption had left, removed now.
void tellRemoved(const QStringList &removed)
{
    if (!removed.isEmpty())
        AdminIo::message(AdminText::tr("Removed %1 left by an interrupted encryption (its texts were "
                                       "overwritten first): %2.")
                             .arg(AdminIo::counted(removed.size(), AdminText::tr("copy"), AdminText::tr("copies")),
                                  removed.join(QStringLiteral(", "))));
}

// A sealed diary: a text in the clear there was not stored by the program,
// and is never sealed into one of the owner's; it is named and left alone.
int tellPlanted(Diary &diary)
{
    const QStringList planted = DiaryEncryption::plantedDays(diary);
    if (planted.isEmpty()) {
        AdminIo::message(AdminText::tr("The diary is encrypted already; every text is sealed."));
        return AdminIo::Success;
    }
    return AdminIo::fail(
        AdminText::tr("The diary is encrypted already, but %1 stored in the clear, which the "
                      "program did not write, and which is left as it is: %2.")
            .arg(AdminIo::counted(planted.size(), AdminText::tr("text is"), AdminText::tr("texts are")),
                 planted.join(QStringLiteral(", "))));
}

} // namespace

int runEncrypt(const QString &databasePath)
{
    Diary diary = Diary::open(databasePath);
    if (diary.isReadOnly())
        return AdminIo::fail(AdminText::tr("%1 cannot be written; nothing was changed.").arg(databasePath));
    const std::optional<DiaryFormat::PasswordRow> row = diary.passwordRow();
    if (!row)
        return AdminIo::fail(AdminText::tr("%1 has no password; nothing was changed.").arg(databasePath));
    if (Password::isEnvelope(row->stored)) {
        const CheckedPassword checked = askForPassword(row->stored);
        tellRemoved(DiaryEncryption::removeLeftovers(databasePath));
        const DataKey &key = *checked.check.key;
        const int status = tellPlanted(diary);
        // An envelope made with weaker Argon2id settings than this release's is made anew.
        if (DiaryEncryption::strengthenEnvelope(diary, checked.password.text(), key))
            AdminIo::message(AdminText::tr("The key envelope was made anew with this release's Argon2id settings."));
        return status;
    }
    // A sealed copy takes the diary's place: held until it is there, so that
    // no diary window opens the file that is about to go, and none has it
    // open now. (Sealing in place, above, works beside an open window.)
    DiaryLock windowLock(databasePath);
    if (AdminIo::takeWindowLock(windowLock) == DiaryLock::State::HeldElsewhere)
        return AdminIo::fail(AdminText::tr("%1 is open in the diary window; close the window first. "
                                           "Nothing was changed.")
                                 .arg(databasePath));
    const CheckedPassword checked = askForPassword(row->stored);

    const DiaryEncryption::Encrypted encrypted = DiaryEncryption::encrypt(diary, checked.password.text());
    tellRemoved(encrypted.removedLeftovers);
    AdminIo::message(AdminText::tr("Encrypted %1.")
                         .arg(AdminIo::counted(encrypted.sealed, AdminText::tr("text"), AdminText::tr("texts"))));
    AdminIo::message(AdminText::tr("%1 is encrypted: its texts open only with its password.").arg(databasePath));
    AdminIo::message(AdminText::tr("Older backups and exports of it are not encrypted and stay readable "
                                   "without the password; delete them if that matters."));
    return AdminIo::Success;
}

void addEncryptCommand(AdminCli &cli)
{
    CLI::App *encrypt
        = cli.addCommand("encrypt",
                         AdminText::tr("Encrypt the texts of a diary made before encryption, under its own "
                                       "password (asked for as by the other commands). Older backups and exports "
                                       "stay readable without it.")
                             .toStdString());
    encrypt->callback([&cli] { cli.run([&] { return runEncrypt(cli.database()); }); });
}
