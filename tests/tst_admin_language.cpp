// SPDX-License-Identifier: GPL-3.0-or-later
// mossvale-admin speaks the user's language: Chinese under a zh_* locale,
// English under any other, while what it writes for programs stays the same.
#include "tests/tst_admin_support.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The test's environment with the locale variables of one case alone.
QProcessEnvironment localeEnvironment(const QStringList &settings)
{
    // Starts from the test's own environment, so PATH and every other variable still reach the
    // programs. Only the locale variables are replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All four are cleared first, so a locale left in the shell that runs the test cannot decide a
    // case. LANGUAGE is cleared too, though no case sets it.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
        environment.remove(QString::fromLatin1(name));
    // Each setting is split at its first '=': "LC_ALL=zh_CN.UTF-8" gives the name LC_ALL and the
    // value zh_CN.UTF-8. Any later '=' stays in the value.
    for (const QString &setting : settings)
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    return environment;
}

AdminRun runIn(const QProcessEnvironment &environment, const QStringList &arguments)
{
    // Every run gets the same input, "secret\n", so a command that asks for the diary's password
    // finds it waiting on standard input.
    return runAdmin(arguments, QByteArrayLiteral("secret\n"), QStringLiteral(MOSSVALE_ADMIN), environment);
}

void expectAll(const QString &text, const QStringList &expected)
{
    // Each expected part is checked on its own, so a failure names the part that is missing and
    // prints the whole text it was sought in.
    for (const QString &part : expected)
        QVERIFY2(text.contains(part), qPrintable(QStringLiteral("no \"%1\" in:\n%2").arg(part, text)));
}

} // namespace

class TestAdminLanguage : public QObject
{
    Q_OBJECT

private slots:
    // Two cases set LANG and LC_ALL to opposite languages, so LC_ALL must win in both directions.
    // The zh_TW case shows that the territory after zh_ does not matter.
    void followsTheLocale_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("LANG=zh_CN.UTF-8") << QStringList{QStringLiteral("LANG=zh_CN.UTF-8")} << true;
        QTest::newRow("LC_ALL=zh_CN.UTF-8 over LANG=C")
            << QStringList{QStringLiteral("LANG=C"), QStringLiteral("LC_ALL=zh_CN.UTF-8")} << true;
        QTest::newRow("LC_MESSAGES=zh_TW.UTF-8") << QStringList{QStringLiteral("LC_MESSAGES=zh_TW.UTF-8")} << true;
        QTest::newRow("LC_ALL=C.UTF-8 over LANG=zh_CN.UTF-8")
            << QStringList{QStringLiteral("LANG=zh_CN.UTF-8"), QStringLiteral("LC_ALL=C.UTF-8")} << false;
        QTest::newRow("LANG=C.UTF-8") << QStringList{QStringLiteral("LANG=C.UTF-8")} << false;
        QTest::newRow("LANG=en_US.UTF-8") << QStringList{QStringLiteral("LANG=en_US.UTF-8")} << false;
    }
    // Every command in a case runs under the one environment, and each check picks its expected
    // words by the case's chinese flag.
    void followsTheLocale()
    {
        QFETCH(QStringList, settings);
        QFETCH(bool, chinese);
        const QProcessEnvironment environment = localeEnvironment(settings);
        const TestDiary diary;
        // The entry mixes Chinese and ASCII, so the JSON export at the end carries text that is
        // not ASCII.
        diary.addEntry(QDate(2026, 12, 13), QStringLiteral("松谷的雪 snow"));
        const QString db = diary.path();

        const AdminRun help = runIn(environment, {QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        expectAll(help.outText(),
                  chinese ? QStringList{QStringLiteral("用法:"), QStringLiteral("子命令:"),
                                        QStringLiteral("维护 Mossvale 日记文件")}
                          : QStringList{QStringLiteral("Usage:"), QStringLiteral("Subcommands:"),
                                        QStringLiteral("look after a Mossvale diary")});

        // The window program's own help follows the same settings.
        QProcess window;
        // The window program is started directly rather than through runIn, but it gets the same
        // locale.
        window.setProcessEnvironment(environment);
        window.start(QStringLiteral(MOSSVALE_APP), {QStringLiteral("--help")});
        QVERIFY(window.waitForFinished(30000));
        QCOMPARE(window.exitCode(), 0);
        expectAll(QString::fromUtf8(window.readAllStandardOutput()),
                  chinese ? QStringList{QStringLiteral("用法: mossvale"), QStringLiteral("密码窗口")}
                          : QStringList{QStringLiteral("Usage: mossvale"), QStringLiteral("password window")});

        const AdminRun exportHelp = runIn(environment, {QStringLiteral("export"), QStringLiteral("--help")});
        QCOMPARE(exportHelp.exitCode, 0);
        expectAll(exportHelp.outText(),
                  chinese ? QStringList{QStringLiteral("选项:"), QStringLiteral("显示本帮助并退出"),
                                        QStringLiteral("导出的内容不受密码保护")}
                          : QStringList{QStringLiteral("Options:"), QStringLiteral("Print this help message and exit"),
                                        QStringLiteral("The export is not password-protected")});

        const AdminRun verify = runIn(environment, {QStringLiteral("verify"), QStringLiteral("--db"), db});
        QCOMPARE(verify.exitCode, 0);
        expectAll(verify.outText(),
                  chinese ? QStringList{QStringLiteral("完整性：正常"), QStringLiteral("日记篇数：1")}
                          : QStringList{QStringLiteral("integrity: ok"), QStringLiteral("entries: 1")});
        expectAll(verify.err, {chinese ? QStringLiteral("是可以使用的日记。") : QStringLiteral("is a usable diary.")});

        // This file is never created, so restore must fail with exit code 1. The program prefix
        // and the path stay as given, and only the words after them change with the language.
        const QString missing = diary.folder() + QStringLiteral("/missing.sql");
        const AdminRun restore = runIn(environment, {QStringLiteral("restore"), missing, QStringLiteral("--db"), db});
        QCOMPARE(restore.exitCode, 1);
        expectAll(restore.err,
                  {QStringLiteral("mossvale-admin: ") + missing
                   + (chinese ? QStringLiteral(" 不是文件；没有恢复任何内容。")
                              : QStringLiteral(" is no file; nothing was restored."))});

        const AdminRun restoreHelp = runIn(environment, {QStringLiteral("restore"), QStringLiteral("--help")});
        QCOMPARE(restoreHelp.exitCode, 0);
        expectAll(restoreHelp.outText(), {chinese ? QStringLiteral("检查备份") : QStringLiteral("Check a backup")});

        // The store's own words come in the same language as the tool's: a
        // file stands where the new diary's folder should be.
        const QString inTheWay = diary.folder() + QStringLiteral("/in-the-way");
        // An empty regular file named in-the-way means the folder in-the-way/diary cannot be
        // created. The error therefore comes from the store, not from the command line.
        QVERIFY(QFile(inTheWay).open(QIODevice::WriteOnly));
        const AdminRun init
            = runIn(environment,
                    {QStringLiteral("init"), QStringLiteral("--db"), inTheWay + QStringLiteral("/diary/data.sql")});
        QVERIFY(init.exitCode != 0);
        expectAll(init.err,
                  {chinese ? QStringLiteral("无法创建文件夹") : QStringLiteral("cannot create the folder"),
                   chinese ? QStringLiteral("系统错误 20") : QStringLiteral("system error 20")});
        // In the English cases, no Han character may appear anywhere in that error. This catches
        // any part of the store's message that stays in Chinese.
        if (!chinese) {
            static const QRegularExpression chineseCharacter(QStringLiteral("\\p{Han}"));
            QVERIFY2(!init.err.contains(chineseCharacter), qPrintable(init.err));
        }

        // The heatmap's month names and weekday initials too.
        const auto heatmap = [&](const QProcessEnvironment &in, const QString &name) {
            // A failed stats run gives empty bytes instead of an image, and the non-empty check
            // below reports it.
            const QString png = diary.folder() + u'/' + name;
            const AdminRun stats
                = runIn(in,
                        {QStringLiteral("stats"), QStringLiteral("--db"), db, QStringLiteral("--today"),
                         QStringLiteral("2026-12-13"), QStringLiteral("--heatmap"), png});
            return stats.exitCode == 0 ? fileBytes(png) : QByteArray();
        };
        const QByteArray drawn = heatmap(environment, QStringLiteral("here.png"));
        // The second image is always drawn under C.UTF-8, as the English reference for this case.
        const QByteArray drawnInEnglish
            = heatmap(localeEnvironment({QStringLiteral("LC_ALL=C.UTF-8")}), QStringLiteral("english.png"));
        QVERIFY(!drawn.isEmpty() && !drawnInEnglish.isEmpty());
        // The images must differ exactly when the case is Chinese. An English case must give the
        // same bytes as the reference, so drawing the same data twice must give identical files.
        QCOMPARE(drawn != drawnInEnglish, chinese);

        // An export given only --db is expected to be refused; the check is the hint to run --help
        // that comes with the refusal.
        const AdminRun wrongArgument = runIn(environment, {QStringLiteral("export"), QStringLiteral("--db"), db});
        QVERIFY(wrongArgument.exitCode != 0);
        expectAll(wrongArgument.err,
                  {chinese ? QStringLiteral("加上 --help 运行可查看更多说明。")
                           : QStringLiteral("Run with --help for more information.")});
        // The command line's own refusals too.
        const AdminRun noSource = runIn(environment, {QStringLiteral("import"), QStringLiteral("--db"), db});
        QVERIFY(noSource.exitCode != 0);
        expectAll(noSource.err, {chinese ? QStringLiteral("缺少 SOURCE") : QStringLiteral("SOURCE is required")});
        // The -2 is passed as its own argument after --keep, and the refusal quotes it back as
        // given.
        const AdminRun badKeep = runIn(
            environment,
            {QStringLiteral("backup"), QStringLiteral("--keep"), QStringLiteral("-2"), QStringLiteral("--db"), db});
        QVERIFY(badKeep.exitCode != 0);
        expectAll(badKeep.err,
                  {chinese ? QStringLiteral("--keep：-2 不是大于等于 0 的整数")
                           : QStringLiteral("--keep: -2 is not a whole number of 0 or more")});
        // A word left over after verify's options is refused and named in the message.
        const AdminRun extra
            = runIn(environment, {QStringLiteral("verify"), QStringLiteral("surplus"), QStringLiteral("--db"), db});
        QVERIFY(extra.exitCode != 0);
        expectAll(extra.err,
                  {chinese ? QStringLiteral("多余的参数：surplus") : QStringLiteral("Not expected: surplus")});

        // What is written for programs never changes with the language.
        const QStringList exportJson{QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json"),
                                     QStringLiteral("--db"), db};
        const AdminRun json = runIn(environment, exportJson);
        // The same JSON export runs again under C.UTF-8 to give the English output to compare
        // against.
        const AdminRun english = runIn(localeEnvironment({QStringLiteral("LC_ALL=C.UTF-8")}), exportJson);
        QCOMPARE(json.exitCode, 0);
        QCOMPARE(english.exitCode, 0);
        // The entry's text must appear as raw UTF-8 bytes in the export.
        QVERIFY(json.out.contains("松谷的雪 snow"));
        // Standard output must be byte for byte the same in either language, so nothing written
        // for programs is translated.
        QCOMPARE(json.out, english.out);
    }
};

// Builds main around a QCoreApplication with no GUI; the window program is only started as a
// separate process.
QTEST_GUILESS_MAIN(TestAdminLanguage)
#include "tst_admin_language.moc"
