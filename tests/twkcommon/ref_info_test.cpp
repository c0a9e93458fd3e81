// The shared store of listed texts: one copy of each text and of each combination.
#include "twkcommon/src/search/ref_info.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RefInfoPool, KeepsOneCopyOfEachTextAndEachInfo) {
    twk::RefInfoPool pool;
    std::string units = "feet";
    const twk::RefInfo* a = pool.make({"float", units, "Step increment", {}, true});
    units = "changed after the call";
    const twk::RefInfo* b = pool.make({"float", "feet", "Step increment", {}, true});
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->units, "feet");
    const twk::RefInfo* other = pool.make({"float", "feet", "Another text", {}, true});
    EXPECT_NE(other, a);
    // The same text is stored once, whichever info uses it.
    EXPECT_EQ(other->units.data(), a->units.data());
    EXPECT_EQ(pool.text_count(), 4u);
    // The writable flag, known or not, tells infos apart.
    EXPECT_NE(pool.make({"float", "feet", "Step increment", {}, false}), a);
    EXPECT_NE(pool.make({"float", "feet", "Step increment", {}, std::nullopt}), a);
}

TEST(RefInfoPool, AnOwnerIsAddedWithoutChangingTheRest) {
    twk::RefInfoPool pool;
    const twk::RefInfo* listed = pool.make({"int", "", "Gear count", {}, false});
    const twk::RefInfo* owned = pool.with_owner(listed, "Builder");
    EXPECT_EQ(owned->owner, "Builder");
    EXPECT_EQ(owned->description, "Gear count");
    EXPECT_EQ(listed->owner, "");
    const twk::RefInfo* only_owner = pool.with_owner(nullptr, "Builder");
    EXPECT_EQ(only_owner->owner, "Builder");
    EXPECT_TRUE(only_owner->description.empty());
    EXPECT_EQ(pool.with_owner(nullptr, "Builder"), only_owner);
}

} // namespace
