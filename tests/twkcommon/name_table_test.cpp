// The name table against the list it indexes: every name found, near misses not, through growth
// and after places moved.
#include "twkcommon/src/search/name_table.h"

#include "tests/support/memory_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class NameTableTest : public twk_test::MemoryRecordsFixture {
protected:
    twk::NameTable::Records records;
    twk::NameTable table;

    void push(const std::string& name) {
        define_float(name);
        records.push_back(twk::RefRecord::make_dataref(name, twk::RefSource::Xplane));
        ASSERT_NE(records.back(), nullptr) << name;
        table.add(records.size() - 1, records);
    }
    void expect_exactly(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string name = "sim/t/" + std::to_string(i);
            EXPECT_TRUE(table.contains(name, records)) << name;
            // Near misses: a byte more, a byte less, another case, another number.
            EXPECT_FALSE(table.contains(name + "_", records)) << name;
            EXPECT_FALSE(table.contains(name.substr(0, name.size() - 1) + "x", records)) << name;
            EXPECT_FALSE(table.contains("SIM/t/" + std::to_string(i), records)) << name;
            EXPECT_FALSE(table.contains("sim/t/" + std::to_string(i + count), records)) << name;
        }
    }
};

TEST_F(NameTableTest, FindsEveryNameAndNoOther) {
    EXPECT_FALSE(table.contains("sim/t/0", records));
    for (std::size_t i = 0; i < 3000; ++i)
        push("sim/t/" + std::to_string(i));
    expect_exactly(3000);
    EXPECT_FALSE(table.contains("", records));
}

// A name given twice (a dataref and a command of one name) keeps its first place; after the
// list shrank and moved, the rebuilt table finds what is left.
TEST_F(NameTableTest, FirstPlaceStaysAndRebuildFollowsMovedPlaces) {
    for (std::size_t i = 0; i < 500; ++i)
        push("sim/t/" + std::to_string(i));
    define_command("sim/t/7");
    records.push_back(twk::RefRecord::make_command("sim/t/7", twk::RefSource::Xplane));
    ASSERT_NE(records.back(), nullptr);
    table.add(records.size() - 1, records);
    EXPECT_TRUE(table.contains("sim/t/7", records));
    records.erase(records.begin() + 200, records.end());
    table.rebuild(records);
    expect_exactly(200);
    EXPECT_FALSE(table.contains("sim/t/200", records));
}

} // namespace
