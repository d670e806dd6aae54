// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QtGlobal>

class QFont;
class QWidget;

// Layouts are drawn up in twips, 15 to the pixel.
constexpr int twips(int value)
{
    return (value + 7) / 15;
}
inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

// The windows' default font: a Chinese face where one is installed.
QFont defaultFont();

// No border, no title bar, no way to move or resize: a fixed client area.
void makeBorderless(QWidget *window, int widthTwips, int heightTwips);
// Opens the window at the centre of the screen.
void centerOnScreen(QWidget *window);
