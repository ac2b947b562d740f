// Runs the tests inside the application object, on Qt's offscreen platform.
#include <cstdlib>
#include <gtest/gtest.h>

#include "Forms.h"

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    Application->Initialize();
    const int result = RUN_ALL_TESTS();
    Application->DestroyForms();
    return result;
}
