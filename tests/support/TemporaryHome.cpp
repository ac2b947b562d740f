/*
 * Swaps HOME for the object's life, keeping the old value as a copy because setenv may invalidate
 * the pointer getenv gave.
 */
#include "TemporaryHome.h"

#include <cstdlib>

TemporaryHome::TemporaryHome(const std::filesystem::path& home)
{
    if (const char* previous = std::getenv("HOME")) previous_ = previous;
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
}

TemporaryHome::~TemporaryHome()
{
    if (previous_)
        ::setenv("HOME", previous_->c_str(), 1);
    else
        ::unsetenv("HOME");
}
