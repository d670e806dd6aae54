// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/draftoffer.h"

#include "forms/form1.h"
#include "shell/boxes.h"
#include "store/datetext.h"
#include "store/storeerror.h"

#include <algorithm>

namespace DraftOffer {

QString question(const DraftFile::Draft &draft)
{
    const QString place = draft.place == DraftFile::Place::NewEntryWindow ? QStringLiteral("写日记窗口")
                                                                          : QStringLiteral("主窗口的文字区");
    // Characters a reader would count: spaces and line breaks are none.
    const QList<uint> characters = draft.text.toUcs4();
    const auto counted = std::count_if(characters.begin(), characters.end(),
                                       [](uint c) { return !QChar::isSpace(static_cast<char32_t>(c)); });
    const QString size = counted > 0 ? QStringLiteral("共%1个字").arg(counted) : QStringLiteral("只有空格和换行");
    // When it was typed, so that a draft older than the user remembers is
    // seen for what it is.
    const QString typedAt = draft.typedAt.isValid() ? DateText::fromDateTime(draft.typedAt.toLocalTime()) : QString();
    // Saved over since (another computer's copy came): restoring it must not
    // look like taking up where the diary stands.
    const QString savedSince = draft.diarySavedSince ? SavedSinceLine : QString();
    return QStringLiteral("上次有没保存的文字: %4在%1里为%2写的, %3。\n%5要恢复它, 还是放弃?")
        .arg(place, DateText::fromDate(draft.day), size, typedAt, savedSince);
}

void offer(Form1 &form1)
{
    std::optional<QList<DraftFile::Draft>> found;
    try {
        found = form1.drafts().readFile();
    } catch (const StoreError &error) {
        MsgBox(QStringLiteral("上次没有保存的文字打不开, 没有恢复 (错误 %1: %2)。下次写的文字会替换它。")
                   .arg(error.number())
                   .arg(error.description()));
        return;
    }
    if (!found)
        return;
    // Nothing to offer; a file of the release before that holds nothing goes.
    if (found->isEmpty()) {
        form1.drafts().hold({});
        return;
    }
    QList<DraftFile::Draft> restored;
    for (const DraftFile::Draft &draft : *found)
        if (!boxes().questionBox(question(draft), DiscardButton, RestoreButton))
            restored.append(draft);
    form1.drafts().hold(restored);
    // The main window's text first: the new entry window then opens over it.
    std::stable_sort(restored.begin(), restored.end(), [](const DraftFile::Draft &a, const DraftFile::Draft &b) {
        return a.place == DraftFile::Place::MainTextArea && b.place != DraftFile::Place::MainTextArea;
    });
    for (const DraftFile::Draft &draft : restored)
        form1.restoreDraft(draft);
}

} // namespace DraftOffer
