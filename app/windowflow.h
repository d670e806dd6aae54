#pragma once

#include "app/backgroundbackup.h"
#include "forms/form1.h"
#include "forms/form3.h"

#include <QObject>
#include <QPointer>
#include <memory>

// Carries the user from the password window to the main window, and ends the
// program when its last window goes.
class WindowFlow : public QObject
{
    Q_OBJECT
public:
    // The windows still loaded go with the flow: the main window's key is
    // wiped as the program ends, not left to the system.
    ~WindowFlow() override;

    // Loads and shows the password window.
    void start();

    Form3 *passwordWindow() const { return m_form3; }
    Form1 *mainWindow() const { return m_form1; }
    // The backup started once the main window was shown; nullptr before.
    BackgroundBackup *backup() const { return m_backup.get(); }

private:
    void openMainWindow();
    void windowGone(QObject *window);

    QPointer<Form3> m_form3;
    QPointer<Form1> m_form1;
    std::unique_ptr<BackgroundBackup> m_backup; // stopped and waited for as the flow ends
};
