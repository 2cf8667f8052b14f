#include <gtest/gtest.h>

#include <wx/log.h>

#include "app/FileNameEncoding.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // As in the program: file names round-trip byte for byte, and the
    // toolkit's log stays quiet about files that tests expect to fail.
    FileNameEncoding::Install();
    wxLog::EnableLogging(false);
    return RUN_ALL_TESTS();
}
