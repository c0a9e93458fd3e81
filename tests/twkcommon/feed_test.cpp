// Result sets fed batch after batch hold exactly what a set made afresh from the collection holds.
#include "tests/twkcommon/host_fixture.h"
#include "twkcommon/src/search/allrefs.h"
#include "twkcommon/src/search/searcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using twk::RefRecords;
using twk::RefSource;
using twk::SearchParams;
using twk::SearchResults;

class FeedTest : public twk_test::HostFixture {
protected:
    RefRecords refs;

    // Each name as a dataref; "cmd:" names also as a command of the same name.
    void add(const std::vector<std::string>& names) {
        std::vector<std::string> plain;
        for (const std::string& name : names) {
            const bool both = name.rfind("cmd:", 0) == 0;
            const std::string bare = both ? name.substr(4) : name;
            define_float(bare);
            if (both)
                define_command(bare);
            plain.push_back(bare);
        }
        refs.add(plain, RefSource::Xplane);
        refs.update();
    }

    static std::vector<const twk::RefRecord*> held(const SearchResults& results) {
        std::vector<const twk::RefRecord*> out;
        for (const auto& record : results.get_refs())
            out.push_back(record.get());
        return out;
    }

    static SearchParams params(const std::string& text) {
        SearchParams p;
        p.set_search_terms(text);
        return p;
    }
};

// Batches land between, before and after present names, with case variants, non-ASCII names
// and names that are both a dataref and a command; each set is checked after every batch.
TEST_F(FeedTest, FedSetsMatchFreshSets) {
    const std::vector<std::vector<std::string>> batches = {
        {"m/middle", "m/Middle", "z/last"},
        {"a/first", "m/mid", "cmd:m/midz", "q/Ünïcode"},
        {"m/middle2", "M/MIDDLE3", "cmd:a/first2", "z/lastly"},
        {"b/ß", "m/Ä", "m/a", "0/zero"},
    };
    const std::vector<std::string> texts = {"", "mid", "M", "-mid", "ü"};
    add({"k/keep", "cmd:k/both"});
    std::vector<std::shared_ptr<SearchResults>> sets;
    for (const auto& text : texts) {
        sets.push_back(SearchResults::create(params(text), refs.get_sorted_refs()));
        refs.add_search_results(sets.back());
    }
    for (const auto& batch : batches) {
        add(batch);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto fresh = SearchResults::create(params(texts[i]), refs.get_sorted_refs());
            EXPECT_EQ(held(*sets[i]), held(*fresh)) << "text '" << texts[i] << "'";
        }
    }
}

// Names that keep landing right after the same neighbour use up the room between order keys,
// so the collection numbers them anew; sets made before that still take in new names in order.
TEST_F(FeedTest, SetsStayInOrderWhenTheOrderIsNumberedAnew) {
    add({"k/a", "k/b"});
    const auto everything = SearchResults::create(SearchParams{}, refs.get_sorted_refs());
    const auto some = SearchResults::create(params("k/a"), refs.get_sorted_refs());
    refs.add_search_results(everything);
    refs.add_search_results(some);
    std::string name = "k/a";
    for (int i = 0; i < 70; ++i) {
        name += "a";
        add({name});
    }
    EXPECT_EQ(held(*everything),
              held(*SearchResults::create(SearchParams{}, refs.get_sorted_refs())));
    EXPECT_EQ(held(*some), held(*SearchResults::create(params("k/a"), refs.get_sorted_refs())));
    EXPECT_EQ(everything->len(), 72u);
}

} // namespace
