#include "Support.h"

#include <cstring>

Built TakeBuilt(char *p) {
    Built b;
    if (p == nullptr) return b;
    b.null = false;
    b.text = p;
    b.block = allochook::BlockSize(p);
    for (std::size_t i = b.text.size(); i < b.block; ++i)
        if (p[i] != '\0') b.zerosBehind = false;
    std::free(p);
    return b;
}

std::string LogTest::OnlyLine() const {
    EXPECT_EQ(log.records.size(), 1u);
    return log.records.empty() ? std::string() : log.records.back().text;
}

int LogTest::OnlyLevel() const {
    EXPECT_EQ(log.records.size(), 1u);
    return log.records.empty() ? -1 : log.records.back().level;
}
