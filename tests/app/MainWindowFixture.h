#pragma once
// Builds the main window as the program does, in a folder of the test's own, and takes it
// down again after the test.
#include <QApplication>
#include <QElapsedTimer>

#include "ScratchFolder.h"
#include "Unit1.h"

class MainWindowTest : public InScratchFolderTest {
protected:
    void TearDown() override
    {
        Application->DestroyForms();
        Form1 = nullptr;
        InScratchFolderTest::TearDown();
    }

    // The window exactly as the program entry makes it.
    TForm1& CreateMainWindow()
    {
        Application->CreateForm(Form1);
        return *Form1;
    }
    TForm1& ShowMainWindow()
    {
        CreateMainWindow().Show();
        Pump(50);
        return *Form1;
    }

    // Runs the message loop for a while, as the program's idle time does.
    static void Pump(int milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Runs the message loop until done() holds or the time runs out.
    template <class Done> static bool PumpUntil(Done done, int milliseconds = 3000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > milliseconds) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
};
