#include "windowflow.h"

#include "appinfo.h"
#include "boxes.h"
#include "failurepolicy.h"
#include "form1.h"
#include "form3.h"
#include "loadfailure.h"
#include "newdiary.h"
#include "windowlook.h"

void WindowFlow::start()
{
    m_form3 = new Form3;
    m_form3->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_form3, &Form3::passwordAccepted, this, &WindowFlow::openMainWindow);
    connect(m_form3, &QObject::destroyed, this, &WindowFlow::windowGone);
    m_form3->Form_Load();
    centerOnScreen(m_form3);
    m_form3->show();
    // Where no diary is found, the user may make one and go on in this window.
    const std::optional<StoreError> failure = m_form3->openRecordSourceAtLoad();
    if (failure && failure->cause() == StoreError::Cause::Missing
        && NewDiary::offer(App::diaryPlaces(), m_form3->Data1.DatabaseName()))
        m_form3->openRecordSourceAtLoad();
}

void WindowFlow::openMainWindow()
{
    // The password window goes first; its object lives on until the enter
    // label's handler has returned.
    Form3 *passwordWindow = m_form3;
    m_form3 = nullptr;
    passwordWindow->disconnect(this);
    passwordWindow->hide();
    passwordWindow->deleteLater();

    auto *form1 = new Form1;
    form1->setAttribute(Qt::WA_DeleteOnClose);
    if (!runLoad(App::databasePath(), [form1] { form1->Form_Load(); })) {
        // A window that could not load goes away; with no window left, the
        // program ends.
        delete form1;
        EndProgram();
        return;
    }
    m_form1 = form1;
    connect(form1, &QObject::destroyed, this, &WindowFlow::windowGone);
    centerOnScreen(form1);
    form1->show();
    if (!m_backup)
        m_backup = std::make_unique<BackgroundBackup>(App::databasePath());
}

void WindowFlow::windowGone(QObject *window)
{
    // A widget reports its end before its guarded pointers are cleared.
    if (window == static_cast<QObject *>(m_form3.data()))
        m_form3 = nullptr;
    if (window == static_cast<QObject *>(m_form1.data()))
        m_form1 = nullptr;
    if (!m_form3 && !m_form1)
        EndProgram();
}
