/*
 * Checks that the running wxTheApp is a MyApp instance.
 */
#include <gtest/gtest.h>
#include <wx/app.h>

#include "app/MyApp.h"

TEST(Toolkit, ApplicationObjectIsTheProgramsOwn)
{
    ASSERT_NE(nullptr, wxTheApp);
    EXPECT_NE(nullptr, dynamic_cast<MyApp*>(wxTheApp));
}
