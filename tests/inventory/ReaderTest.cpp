#include "cINIReader.h"
#include "cQelImport.h"

#include <gtest/gtest.h>

TEST(Reader, Smoke)
{
    cINIReader reader;
    reader.loadText("[NET]\r\nINFO0=a|b|\r\n");
    EXPECT_EQ(reader.GetValue("NET", "INFO0", "d"), "a|b|");
}
