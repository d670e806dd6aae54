// SPDX-License-Identifier: GPL-3.0-or-later
// How the windows fare while long work runs, and what the way in costs:
//
//   mossvale-window-work-bench password SEALED
//
// Changes the password of a copy of SEALED (made in a temporary folder)
// through the main window, as a click on its password label does, the boxes
// answered by a script. Meanwhile a timer asks the window for a new picture
// every 10 ms, as an animation would. Prints the change's time, the largest
// gap between two pictures the window painted and between two clock ticks
// (which come once a second), and how many of each, for each of RUNS changes;
// then the largest gap between pictures over as long again with nothing to
// do, which is what the machine's load alone leaves.
//
//   mossvale-window-work-bench unlock SEALED kdf|ahead|after
//
// Once, in a process of its own: the key derivation alone (the stored
// envelope opened with the password), or the way from the enter label's
// click to the main window's first picture through the whole window flow, as
// the user goes, beyond the key derivation (the envelope is made anew at
// Argon2id's least cost first), with the main window built while the
// password window waited (ahead) or with the click before that (after, as it
// was before). Enter to the main window costs the first plus the second.
#include "app/windowflow.h"
#include "bench/benchdiary.h"
#include "forms/clicklabel.h"
#include "forms/form1.h"
#include "forms/form3.h"
#include "shell/appinfo.h"
#include "shell/boxes.h"
#include "store/diary.h"
#include "store/diaryformat.h"
#include "store/keyenvelope.h"
#include "store/password.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 5;

// The boxes answered from a list; what the windows say goes to standard error.
class BenchBoxes : public Boxes
{
public:
    explicit BenchBoxes(QStringList answers) : m_answers(std::move(answers)) { setBoxes(this); }
    ~BenchBoxes() override { setBoxes(nullptr); }
    void messageBox(const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    QString inputBox(const QString &, bool) override { return m_answers.isEmpty() ? QString() : m_answers.takeFirst(); }
    NewDiaryAnswer newDiaryBox(const QString &) override { return NewDiaryAnswer::Cancel; }
    QString folderBox(const QString &) override { return {}; }
    QString saveFileBox(const QString &, const QString &, const QString &) override { return {}; }
    bool questionBox(const QString &, const QString &, const QString &) override { return false; }
    void runtimeError(int number, const QString &description) override
    {
        failed = true;
        std::fprintf(stderr, "error %d: %s\n", number, qPrintable(description));
    }
    void endProgram() override { }

    bool failed = false;

private:
    QStringList m_answers;
};

// When each paint and each clock tick of a window came, in ms.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *window) : m_window(window)
    {
        m_clock.start();
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint)
            paints.push_back(m_clock.elapsed());
        return false;
    }
    qint64 now() const { return m_clock.elapsed(); }

    std::vector<qint64> paints;
    std::vector<qint64> ticks;

private:
    QWidget *m_window;
    QElapsedTimer m_clock;
};

qint64 largestGap(const std::vector<qint64> &moments)
{
    qint64 largest = 0;
    for (std::size_t i = 1; i < moments.size(); ++i)
        largest = std::max(largest, moments[i] - moments[i - 1]);
    return largest;
}

void waitFor(qint64 ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

// The windows work on a copy: the benchmark changes it.
bool openCopy(const QString &diary, const QString &copy)
{
    if (!QFile::copy(diary, copy)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(diary));
        return false;
    }
    App::chooseDiary(copy);
    return true;
}

int passwordChange(const QString &sealed)
{
    std::printf("run\tchange_ms\tpaints\tlargest_paint_gap_ms\tticks\tlargest_tick_gap_ms\t"
                "idle_largest_paint_gap_ms\n");
    QString password = BenchDiary::Password;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("data.sql"));
    if (!openCopy(sealed, path))
        return 1;
    for (int run = 1; run <= Runs; ++run) {
        Password::Check check = Password::check(Diary::inspect(path).passwordRow()->stored, password);
        const QString next = QStringLiteral("bench-%1").arg(run);
        BenchBoxes boxes({password, next, next});
        Form1 form;
        form.drafts().setEnabled(false);
        form.receiveKey(std::move(check.key));
        form.Form_Load();
        form.show();
        QTimer redraw;
        QObject::connect(&redraw, &QTimer::timeout, &form, qOverload<>(&QWidget::update));
        redraw.start(10);
        // The first pictures after the show are not the change's.
        waitFor(300);
        PaintWatch watch(&form);
        QObject::connect(&form.Timer1, &QTimer::timeout, &form, [&watch] { watch.ticks.push_back(watch.now()); });
        const qint64 start = watch.now();
        form.Label5->activate();
        const qint64 took = watch.now() - start;
        if (boxes.failed)
            return 1;
        password = next;
        const qint64 paintGap = largestGap(watch.paints), tickGap = largestGap(watch.ticks);
        const std::size_t paints = watch.paints.size(), ticks = watch.ticks.size();
        // The same window as long again with nothing to do: what the machine
        // alone leaves of the 10 ms between pictures.
        PaintWatch idle(&form);
        waitFor(took);
        std::printf("%d\t%lld\t%zu\t%lld\t%zu\t%lld\t%lld\n", run, took, paints, paintGap, ticks, tickGap,
                    largestGap(idle.paints));
        std::fflush(stdout);
    }
    return 0;
}

// The first paint of any main window, from a moment set by start().
class FirstMainWindowPaint : public QObject
{
public:
    FirstMainWindowPaint() { qApp->installEventFilter(this); }
    void start() { m_clock.start(); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (ms < 0 && event->type() == QEvent::Paint && qobject_cast<Form1 *>(watched))
            ms = m_clock.nsecsElapsed() / 1e6;
        return false;
    }
    bool waited() const { return m_clock.elapsed() > 10000; }

    double ms = -1;

private:
    QElapsedTimer m_clock;
};

// From the enter label's click to the main window's first picture, in ms;
// `ahead`: once the main window was built while the password window waited.
double enterToMainWindow(bool ahead)
{
    BenchBoxes boxes({});
    WindowFlow flow;
    if (!flow.start())
        return -1;
    QElapsedTimer waited;
    waited.start();
    while (ahead && !flow.mainWindowAhead() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    flow.passwordWindow()->Text1->setText(BenchDiary::Password);
    FirstMainWindowPaint paint;
    paint.start();
    flow.passwordWindow()->Label2->activate();
    while (paint.ms < 0 && !paint.waited())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return paint.ms;
}

// The key envelope of the diary at `path` made anew at Argon2id's least
// cost, which the windows are told is this release's: the way in then costs
// what it costs beyond the key derivation.
void cheapenEnvelope(const QString &path)
{
    const KeyEnvelope::Settings leastCost{1, 8};
    KeyEnvelope::setDefaultSettingsForTesting(leastCost);
    Diary diary = Diary::open(path);
    const Password::Check check = Password::check(diary.passwordRow()->stored, BenchDiary::Password);
    DiaryFormat::writePassword(diary.connection(), KeyEnvelope::make(BenchDiary::Password, *check.key, leastCost));
}

// One way in, timed once in a process of its own, cold, as the user meets
// it: the key derivation alone (kdf), or the enter label's click to the main
// window's first picture, the key derivation left out, with the main window
// built ahead or after the click.
int unlock(const QString &sealed, const QString &way)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("data.sql"));
    if (!openCopy(sealed, path))
        return 1;
    double ms = -1;
    if (way == QLatin1String("kdf")) {
        const QVariant stored = Diary::inspect(path).passwordRow()->stored;
        QElapsedTimer clock;
        clock.start();
        if (!Password::check(stored, BenchDiary::Password).matched)
            return 1;
        ms = clock.nsecsElapsed() / 1e6;
    } else if (way == QLatin1String("ahead") || way == QLatin1String("after")) {
        cheapenEnvelope(path);
        ms = enterToMainWindow(way == QLatin1String("ahead"));
    } else {
        return 2;
    }
    std::printf("%s\t%.1f\n", qPrintable(way), ms);
    return ms < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The lock, the remembered diary and the backups go to folders of the
    // benchmark's own, never the user's.
    QTemporaryDir homes;
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        qputenv(variable, QFile::encodeName(homes.filePath(QLatin1String(variable))));
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Mossvale"));
    if (argc == 3 && qstrcmp(argv[1], "password") == 0)
        return passwordChange(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && qstrcmp(argv[1], "unlock") == 0)
        return unlock(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
    std::fprintf(stderr, "usage: mossvale-window-work-bench password SEALED | unlock SEALED kdf|ahead|after\n");
    return 2;
}
