// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/newdiary.h"

#include "shell/boxes.h"
#include "shell/failurepolicy.h"
#include "shell/loadfailure.h"
#include "store/secrettext.h"

#include <optional>

namespace NewDiary {

namespace {

// The password typed twice alike, or nothing after a refusal. Both answers
// are wiped once they have done their work.
std::optional<SecretText> askPassword()
{
    SecretText first(InputBox(FirstPasswordPrompt, true));
    if (first.isEmpty()) {
        MsgBox(EmptyPasswordMessage);
        return std::nullopt;
    }
    if (const SecretText again(InputBox(SecondPasswordPrompt, true)); again.text() != first.text()) {
        MsgBox(MismatchMessage);
        return std::nullopt;
    }
    return first;
}

} // namespace

bool offer(const DiaryLocation::Places &places, const QString &path)
{
    while (boxes().createOrCancelBox(missingDiaryMessage(places, path))) {
        const std::optional<SecretText> password = askPassword();
        if (!password)
            continue;
        if (!runHandler(Activity::Creating, [&] { DiaryLocation::createNew(path, password->text()); }))
            return false;
        MsgBox(createdMessage(path));
        return true;
    }
    return false;
}

} // namespace NewDiary
