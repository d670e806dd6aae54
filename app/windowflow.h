#pragma once

#include "form1.h"
#include "form3.h"

#include <QObject>
#include <QPointer>

// Carries the user from the password window to the main window, and ends the
// program when its last window goes.
class WindowFlow : public QObject
{
    Q_OBJECT
public:
    // Loads and shows the password window.
    void start();

    Form3 *passwordWindow() const { return m_form3; }
    Form1 *mainWindow() const { return m_form1; }

private:
    void openMainWindow();
    void windowGone(QObject *window);

    QPointer<Form3> m_form3;
    QPointer<Form1> m_form1;
};
