// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/newdiary.h"

#include "shell/boxes.h"
#include "shell/failurepolicy.h"
#include "shell/loadfailure.h"
#include "store/secrettext.h"

#include <QFileInfo>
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

QString offer(const DiaryLocation::Places &places, const QString &path)
{
    for (;;) {
        QString target = path;
        switch (boxes().newDiaryBox(missingDiaryMessage(places, path))) {
        case Boxes::NewDiaryAnswer::Cancel:
            return {};
        case Boxes::NewDiaryAnswer::Create:
            break;
        case Boxes::NewDiaryAnswer::ChooseFolder: {
            const QString folder = boxes().folderBox(FolderTitle);
            if (folder.isEmpty())
                continue;
            target = DiaryLocation::inFolder(folder);
            // A diary a sync service brought from another computer is opened,
            // never replaced.
            if (QFileInfo::exists(target)) {
                MsgBox(foundInFolderMessage(target));
                return target;
            }
            break;
        }
        }
        const std::optional<SecretText> password = askPassword();
        if (!password)
            continue;
        if (!runHandler(Activity::Creating, [&] { DiaryLocation::createNew(target, password->text()); }))
            return {};
        MsgBox(createdMessage(target));
        return target;
    }
}

} // namespace NewDiary
