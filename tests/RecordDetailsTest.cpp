// What a record holds beyond its fixed fields: tags, stream details and the
// file's integrity.
#include <gtest/gtest.h>

#include "model/CMediaInfo.h"

TEST(RecordDetails, TagsKeepTheFilesOrderAndRepeatedKeys)
{
    CMediaInfo info;
    TagList& tags = info.FileTags();
    tags.Add("artist", "Anna");
    tags.Add("title", "Été");
    tags.Add("artist", "Bruno");
    EXPECT_EQ("Anna", tags.First("artist"));
    EXPECT_EQ((std::vector<std::string>{"Anna", "Bruno"}), tags.All("artist"));
    // A missing key gives an empty string, so First alone cannot tell an absent tag from one with
    // an empty value.
    EXPECT_EQ("", tags.First("album"));
    ASSERT_EQ(3u, tags.Size());
    // Entries are not grouped by key: the title sits between the two artists, as it was added.
    EXPECT_EQ("title", tags.Entries()[1].first);
}

TEST(RecordDetails, EachAudioTrackHasItsOwnDetails)
{
    CMediaInfo info;
    // With no track added, even index 0 gives a null pointer, so a caller must check the result
    // before using it.
    EXPECT_EQ(nullptr, info.AudioDetails(0));
    const uint32_t first = info.AddAudioTrack();
    const uint32_t second = info.AddAudioTrack();
    info.AudioDetails(first)->language = "fre";
    info.AudioDetails(second)->title = "Commentaire";
    info.AudioDetails(second)->tags.Add("encoder", "x");
    EXPECT_EQ("fre", info.AudioDetails(first)->language);
    EXPECT_EQ("", info.AudioDetails(first)->title);
    EXPECT_EQ("Commentaire", info.AudioDetails(second)->title);
    EXPECT_EQ(nullptr, info.AudioDetails(2));
    const CMediaInfo& view = info;
    EXPECT_EQ("x", view.AudioDetails(second)->tags.First("encoder"));
}

TEST(RecordDetails, IntegrityKeepsEveryFault)
{
    CMediaInfo info;
    EXPECT_TRUE(info.GetIntegrity().IsWhole());
    Integrity& integrity = info.GetIntegrity();
    // Shortfalls do not add up: 1000 and then 400 leaves 1000, the larger one. Skipped bytes do
    // add up, so 10 plus UINT64_MAX, which would wrap to 9, has to stay at the maximum.
    integrity.MarkCut(1000);
    integrity.MarkCut(400);  // a smaller shortfall of an inner structure
    integrity.MarkDamaged(10);
    integrity.MarkDamaged(UINT64_MAX);  // saturates rather than wraps
    EXPECT_FALSE(integrity.IsWhole());
    EXPECT_TRUE(integrity.IsCut());
    EXPECT_EQ(1000u, integrity.BytesMissing());
    EXPECT_TRUE(integrity.IsDamaged());
    EXPECT_EQ(UINT64_MAX, integrity.BytesSkipped());
    EXPECT_FALSE(integrity.IsInterrupted());
    integrity.MarkInterrupted();
    EXPECT_TRUE(integrity.IsInterrupted());

    Integrity tail;
    // Trailing junk and a missing stream each make a record not whole, even with no cut or damage
    // marked.
    tail.MarkJunkAfter(2000000);
    EXPECT_FALSE(tail.IsWhole());
    EXPECT_EQ(2000000u, tail.BytesAfter());
    Integrity empty;
    empty.MarkNoStream();
    EXPECT_FALSE(empty.IsWhole());
    EXPECT_TRUE(empty.HasNoStream());
}
