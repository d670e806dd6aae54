// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/common/diaryunlock.h"

#include "store/password.h"
#include "store/storeerror.h"
#include "tools/common/admintext.h"
#include "tools/common/passwordprompt.h"

std::optional<DataKey> unlockTexts(const QVariant &stored)
{
    if (!Password::isEnvelope(stored))
        return std::nullopt;
    std::optional<std::string> typed = readPassword(AdminText::tr("Diary password: ").toStdString());
    if (!typed)
        throw StoreError(StoreError::WrongPassword,
                         AdminText::tr("the diary is encrypted and no password was given; nothing was read or "
                                       "changed"));
    const SecretText password = typedPassword(std::move(*typed));
    Password::Check check = Password::check(stored, password.text());
    if (!check.matched)
        throw StoreError(StoreError::WrongPassword, AdminText::tr("wrong password; nothing was read or changed"));
    return std::move(check.key);
}

UnlockedDiary openForTexts(const QString &path)
{
    UnlockedDiary unlocked{Diary::open(path), std::nullopt};
    if (const std::optional<DiaryFormat::PasswordRow> row = unlocked.diary.passwordRow())
        unlocked.key = unlockTexts(row->stored);
    return unlocked;
}
