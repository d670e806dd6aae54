// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/draftfile.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class DraftWriter;

// Decides when what is typed into the windows goes into the draft file (the
// store decides how): a moment after typing pauses, at the latest every two
// seconds while typing goes on, when the text area loses the focus, and at
// once when the text has found a home or was thrown away.
// The disk is written by a thread of its own, so typing never waits for it;
// only the newest state is written when several pile up.
class DraftKeeper : public QObject
{
    Q_OBJECT
public:
    using Place = DraftFile::Place;
    using Draft = DraftFile::Draft;

    // How long typing pauses before its draft is written.
    static constexpr int PauseMs = 1000;
    // How long typing that never pauses waits for its draft at most: steady
    // typing (pinyin keys come well under a second apart) is kept too.
    static constexpr int LongestWaitMs = 2000;

    explicit DraftKeeper(QObject *parent = nullptr);
    // What is still waiting for its pause is written, and the writer waited for.
    ~DraftKeeper() override;

    // The diary the drafts belong to, and the key that seals them (nothing for
    // a plain diary). The key is borrowed, and read at each write; a new key
    // seals the drafts held anew at once.
    void setDiary(const QString &diaryPath);
    void useKey(const DataKey *key);
    // Where the diary's binding of now is read (DraftFile::Binding), at each
    // write and at reading: a sealed draft no longer opens after a later save.
    void bindTo(std::function<DraftFile::Binding()> binding) { m_binding = std::move(binding); }

    // Keeps a draft of `area` for `place`: whenever its text differs from
    // `untouched()` (what the window itself put there), for the day `day()`.
    void watch(Place place, QPlainTextEdit *area, std::function<QString()> untouched, std::function<QDate()> day);
    // Stops looking at the place's text area; its draft stays as it is.
    void unwatch(Place place);
    // Looks at the place's text area again now and writes at once, waiting for
    // the disk: after a save or a deletion the draft goes before the window
    // says it is done.
    void settle(Place place);
    // The place's text has a home, or was thrown away: its draft goes now.
    void clear(Place place);
    // Drafts taken back from the file: held (and written again under the
    // current key) as if just typed. A draft read from beside the diary goes
    // once they are in this machine's draft.
    void hold(const QList<Draft> &drafts);

    // The drafts an earlier run left in this machine's draft file, opened with
    // the key; where there is none, those the release before left beside the
    // diary (LegacyDraft); nothing when there is neither. Throws StoreError
    // (DraftDamaged) when it does not open; one beside the diary is then
    // moved into the state folder first, so that it is told only once.
    std::optional<QList<Draft>> readFile();

    std::optional<Draft> draft(Place place) const;
    // Writes what waits for its pause now, and waits for the disk.
    void flush();

    // For the typing benchmark: drafts off (nothing written) or a shorter pause.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void setPauseMs(int milliseconds) { m_pause.setInterval(milliseconds); }
    void setLongestWaitMs(int milliseconds) { m_longestWait.setInterval(milliseconds); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Watched
    {
        QPointer<QPlainTextEdit> area;
        std::function<QString()> untouched;
        std::function<QDate()> day;
    };
    static int indexOf(Place place) { return place == Place::NewEntryWindow ? 0 : 1; }

    // A change in a watched text area: the pause starts again, the longest
    // wait only if it was not already running.
    void typed();
    void look(Place place);
    void lookAndWrite();
    void write(bool wait);
    DraftFile::Binding binding() const;

    bool m_enabled = true;
    QString m_diaryPath;
    QString m_path;
    // Where the release before kept the diary's draft, and whether the drafts
    // last read came from there: they go from there once held here.
    QString m_legacyPath;
    bool m_legacyRead = false;
    const DataKey *m_key = nullptr;
    std::function<DraftFile::Binding()> m_binding;
    std::array<Watched, 2> m_watched;
    std::array<std::optional<Draft>, 2> m_drafts;
    // What was last handed to the writer; nothing: the file is not there.
    std::optional<QList<Draft>> m_written;
    DraftFile::Binding m_writtenBinding; // the binding it was sealed with
    // Whether a file not written in this run may lie there to be removed: a
    // draft of an earlier run stays until it has been offered back (hold).
    bool m_mayExist = false;
    QTimer m_pause;
    QTimer m_longestWait;
    std::unique_ptr<DraftWriter> m_writer;
};
