// What a state tab's name stands for: the all-states tab names no state, a state's tab
// gives its code from the first two letters of its name.
#include "countydb/state_tab_code.h"

#include <gtest/gtest.h>

namespace {

TEST(StateTabCode, AllStatesTabHasNoCodeAndAStateTabItsFirstTwoLetters) {
    const struct {
        const char* tab;
        const char* code;
        bool allStates;
    } cases[] = {
        {"states", "", true},
        {"AL", "AL", false},
        {"INO", "IN", false},  // Indiana's tab
        {"ORE", "OR", false},  // Oregon's tab
        {"ny", "NY", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        EXPECT_EQ(core::stateCodeOfTab(QString::fromLatin1(c.tab)), QString::fromLatin1(c.code));
        EXPECT_EQ(core::isAllStatesTab(QString::fromLatin1(c.tab)), c.allStates);
    }
}

}  // namespace
