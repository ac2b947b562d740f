#pragma once
// Builds the main window as the program does, in a folder of the test's own, and takes it
// down again after the test.
#include <QApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "Unit1.h"

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("framescope-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                   std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    void TearDown() override
    {
        Application->DestroyForms();
        Form1 = nullptr;
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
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
    template <class Done>
    static bool PumpUntil(Done done, int milliseconds = 3000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > milliseconds) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    std::filesystem::path folder_;
    std::filesystem::path previous_;
};
