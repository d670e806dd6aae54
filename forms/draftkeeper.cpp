// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/draftkeeper.h"

#include "forms/textarea.h"
#include "store/draftwriter.h"
#include "store/legacydraft.h"
#include "store/storeerror.h"

#include <QEvent>
#include <QFileInfo>
#include <QPlainTextEdit>

DraftKeeper::DraftKeeper(QObject *parent) : QObject(parent), m_writer(std::make_unique<DraftWriter>())
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(PauseMs);
    connect(&m_pause, &QTimer::timeout, this, &DraftKeeper::lookAndWrite);
    m_longestWait.setSingleShot(true);
    m_longestWait.setInterval(LongestWaitMs);
    connect(&m_longestWait, &QTimer::timeout, this, &DraftKeeper::lookAndWrite);
}

DraftKeeper::~DraftKeeper()
{
    // The program ends (the close label, the end of the session): what was
    // typed in the last moment is kept too.
    if (m_pause.isActive() || m_longestWait.isActive())
        lookAndWrite();
    m_writer.reset();
}

void DraftKeeper::setDiary(const QString &diaryPath)
{
    m_diaryPath = diaryPath;
    m_path = DraftFile::pathFor(diaryPath);
    m_legacyPath = LegacyDraft::pathFor(diaryPath);
}

void DraftKeeper::useKey(const DataKey *key)
{
    m_key = key;
    // Drafts sealed under the old key would no longer open.
    m_written.reset();
    write(true);
}

void DraftKeeper::watch(Place place, QPlainTextEdit *area, std::function<QString()> untouched,
                        std::function<QDate()> day)
{
    unwatch(place);
    m_watched[indexOf(place)] = Watched{area, std::move(untouched), std::move(day)};
    connect(area, &QPlainTextEdit::textChanged, this, &DraftKeeper::typed);
    area->installEventFilter(this);
}

void DraftKeeper::unwatch(Place place)
{
    Watched &watched = m_watched[indexOf(place)];
    if (watched.area) {
        watched.area->disconnect(this);
        watched.area->removeEventFilter(this);
    }
    watched = Watched{};
}

bool DraftKeeper::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the text area, or its window losing the focus.
    if (event->type() == QEvent::FocusOut)
        lookAndWrite();
    return QObject::eventFilter(watched, event);
}

void DraftKeeper::look(Place place)
{
    const Watched &watched = m_watched[indexOf(place)];
    if (!watched.area)
        return;
    std::optional<Draft> &draft = m_drafts[indexOf(place)];
    const QString text = textAreaText(watched.area);
    if (text == watched.untouched()) {
        draft.reset();
        return;
    }
    const QDate day = watched.day();
    if (!draft || draft->text != text || draft->day != day)
        draft = Draft{place, day, text, QDateTime::currentDateTimeUtc()};
}

void DraftKeeper::typed()
{
    m_pause.start();
    if (!m_longestWait.isActive())
        m_longestWait.start();
}

void DraftKeeper::lookAndWrite()
{
    m_pause.stop();
    m_longestWait.stop();
    look(Place::NewEntryWindow);
    look(Place::MainTextArea);
    write(false);
}

void DraftKeeper::settle(Place place)
{
    look(place);
    write(true);
}

void DraftKeeper::clear(Place place)
{
    m_drafts[indexOf(place)].reset();
    write(true);
}

void DraftKeeper::hold(const QList<Draft> &drafts)
{
    for (const Draft &draft : drafts)
        m_drafts[indexOf(draft.place)] = draft;
    m_written.reset();
    m_mayExist = true;
    write(true);
    if (!m_legacyRead || !m_enabled)
        return;
    m_legacyRead = false;
    // What was kept is safe in this machine's draft (a write that failed
    // leaves the old one to be offered again).
    if (!drafts.isEmpty() && !QFileInfo::exists(m_path))
        return;
    try {
        DraftFile::remove(m_legacyPath);
    } catch (const StoreError &error) {
        qWarning("the draft beside the diary was not removed: %d %s", error.number(), qPrintable(error.description()));
    }
}

std::optional<QList<DraftFile::Draft>> DraftKeeper::readFile()
{
    m_legacyRead = false;
    if (std::optional<QList<Draft>> own = DraftFile::read(m_path, m_key, binding()))
        return own;
    try {
        std::optional<QList<Draft>> legacy = DraftFile::read(m_legacyPath, m_key, binding());
        m_legacyRead = legacy.has_value();
        return legacy;
    } catch (const StoreError &) {
        // Told once: from the state folder it is never read again. A copy
        // that keeps no drafts (another holds the diary) leaves it be.
        if (m_enabled) {
            try {
                LegacyDraft::setAside(m_diaryPath);
            } catch (const StoreError &error) {
                qWarning("the draft beside the diary was not set aside: %d %s", error.number(),
                         qPrintable(error.description()));
            }
        }
        throw;
    }
}

DraftFile::Binding DraftKeeper::binding() const
{
    if (!m_key || !m_binding)
        return {};
    try {
        return m_binding();
    } catch (const StoreError &error) {
        // The diary cannot be read this moment: what was written stays bound
        // as it was, and a draft still goes to the disk.
        qWarning("the draft's binding was not read: %d %s", error.number(), qPrintable(error.description()));
        return m_writtenBinding;
    }
}

std::optional<DraftFile::Draft> DraftKeeper::draft(Place place) const
{
    return m_drafts[indexOf(place)];
}

void DraftKeeper::flush()
{
    lookAndWrite();
    m_writer->waitIdle();
}

void DraftKeeper::write(bool wait)
{
    if (!m_enabled || m_path.isEmpty())
        return;
    QList<Draft> drafts;
    for (const std::optional<Draft> &draft : m_drafts)
        if (draft)
            drafts.append(*draft);
    if (drafts.isEmpty()) {
        if (m_written || m_mayExist)
            m_writer->post(m_path, std::nullopt);
        m_written.reset();
        m_mayExist = false;
    } else if (const DraftFile::Binding now = binding();
               !m_written || *m_written != drafts || now != m_writtenBinding) {
        // A save since the last write binds the drafts left anew.
        try {
            m_writer->post(m_path, DraftFile::encode(drafts, m_key, now));
            m_written = drafts;
            m_writtenBinding = now;
        } catch (const StoreError &error) {
            // The key could not be had: the text is still in the window.
            qWarning("the draft was not sealed: %d %s", error.number(), qPrintable(error.description()));
        }
    }
    if (wait)
        m_writer->waitIdle();
}
