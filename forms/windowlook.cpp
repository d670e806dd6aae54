// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/windowlook.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Gives the windows one look: a 9-point font that tries the listed Chinese faces in turn, a
// frameless window of fixed size converted from twips, and centring on the screen's free area.
QFont defaultFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Noto Sans SC"), QStringLiteral("Droid Sans Fallback")});
    font.setPointSize(9);
    return font;
}

void makeBorderless(QWidget *window, int widthTwips, int heightTwips)
{
    window->setFont(defaultFont());
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window->setFixedSize(twips(widthTwips), twips(heightTwips));
}

void centerOnScreen(QWidget *window)
{
    // A window without a screen of its own uses the primary one; with no screen at all it stays
    // where it is.
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}
