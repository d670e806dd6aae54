// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// While it lives, the windows there when it began take no click, key, wheel
// turn or close: a window in the middle of long work must not start another
// change over it, nor run the handler that started the work a second time.
// The windows still draw and their clocks still tick; a window opened since
// (the progress window, a message box) takes its input. An input held back
// is told (gotHeld), so that the user learns at once why nothing happens,
// rather than after the work.
class InputHold : public QObject
{
    Q_OBJECT
public:
    explicit InputHold(QObject *parent = nullptr);
    ~InputHold() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A press, a key, a wheel turn or a close was held back.
    void gotHeld();

private:
    bool holds(QObject *target) const;

    QList<QPointer<QWidget>> m_windows;
};
