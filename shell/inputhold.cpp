// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/inputhold.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

// The input that acts; a mouse that only moves, hovers or leaves acts on nothing.
bool acts(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// Whether the input starts something (a release only ends a press).
bool starts(QEvent::Type type)
{
    return type != QEvent::MouseButtonRelease && type != QEvent::KeyRelease && type != QEvent::TouchUpdate
        && type != QEvent::TouchEnd;
}

} // namespace

InputHold::InputHold(QObject *parent) : QObject(parent)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        m_windows.append(window);
    qApp->installEventFilter(this);
}

InputHold::~InputHold()
{
    qApp->removeEventFilter(this);
}

bool InputHold::eventFilter(QObject *watched, QEvent *event)
{
    // A close the program asks for itself goes through; the user's waits.
    if (!acts(event->type()) || (event->type() == QEvent::Close && !event->spontaneous()) || !holds(watched))
        return false;
    if (event->type() == QEvent::Close)
        event->ignore();
    if (starts(event->type()))
        emit gotHeld();
    return true;
}

bool InputHold::holds(QObject *target) const
{
    // Input reaches a window as a QWindow first, then its widgets; a
    // shortcut goes to its QShortcut, a child of the window's widgets.
    QWidget *window = nullptr;
    if (auto *handle = qobject_cast<QWindow *>(target)) {
        for (const QPointer<QWidget> &held : m_windows)
            if (held && held->windowHandle() == handle)
                return true;
        return false;
    }
    for (QObject *object = target; object && !window; object = object->parent())
        if (auto *widget = qobject_cast<QWidget *>(object))
            window = widget->window();
    return window && m_windows.contains(window);
}
