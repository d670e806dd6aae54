// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDebug>
#include <QRandomGenerator>
#include <QtGlobal>

// The seed of a kill -9 test's random moments, printed so that
// MOSSVALE_KILL_SEED can repeat a run.
inline quint32 seedOfRun()
{
    const quint32 seed = qEnvironmentVariableIsSet("MOSSVALE_KILL_SEED")
        ? quint32(qEnvironmentVariableIntValue("MOSSVALE_KILL_SEED"))
        : QRandomGenerator::global()->generate();
    qInfo() << "seed" << seed;
    return seed;
}
