// SPDX-License-Identifier: GPL-3.0-or-later
// Makes a diary for the store benchmark: mossvale-bench-diary DAYS PATH [--sealed]
// (--sealed: its texts encrypted, as in a diary made today)
#include "bench/benchdiary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool ok = false;
    const bool sealed = arguments.size() == 4 && arguments.at(3) == QLatin1String("--sealed");
    const qint64 days = arguments.size() == 3 || sealed ? arguments.at(1).toLongLong(&ok) : 0;
    if (!ok || days < 1) {
        std::fprintf(stderr, "usage: mossvale-bench-diary DAYS PATH [--sealed]\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    try {
        BenchDiary::create(arguments.at(2), days, sealed);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "mossvale-bench-diary: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "%lld days written to %s in %.1f s\n", static_cast<long long>(days),
                 qPrintable(arguments.at(2)), timer.elapsed() / 1000.0);
    return 0;
}
