/*
 * Pins a default-constructed record: type is "", not null, with no audio tracks.
 */
#include <gtest/gtest.h>

#include "model/CMediaInfo.h"

TEST(MediaInfo, FreshRecordIsEmpty)
{
    CMediaInfo info;
    EXPECT_STREQ("", info.GetType());
    EXPECT_EQ(0u, info.GetAudioTrackCount());
}
