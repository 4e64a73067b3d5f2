/*
 * Takes a builder's text apart and checks how log lines were formatted. TakeBuilt copies the text,
 * asks the allocation hooks for the block's size and frees the block. ExpectLiteralFormats holds
 * each record's format against its finished text and asks the catalogue which rows may pass their
 * words as an argument; LogTest's destructor runs it over the lines of a test.
 */
#include "Support.h"

#include "common/Catalogue.h"

#include <cstring>

Built TakeBuilt(char *p) {
    Built b;
    if (p == nullptr) return b;
    b.null = false;
    b.text = p;
    // Must come before the free, which takes the block out of the hooks' table. An unknown block
    // gives 0, and the loop then reads nothing.
    b.block = allochook::BlockSize(p);
    for (std::size_t i = b.text.size(); i < b.block; ++i)
        if (p[i] != '\0') b.zerosBehind = false;
    std::free(p);
    return b;
}

namespace {

// Whether `text` begins with the words of a row whose lines carry them as the
// argument (or with the empty words of a search kind the host made up).
bool LabelledByARow(const std::string &text) {
    auto begins = [&](const char *words) {
        return words != nullptr && text.rfind(std::string("Vela Rcv ") + words + " ", 0) == 0;
    };
    if (begins("")) return true;
    for (const aprot::catalogue::Inbound &row : aprot::catalogue::kInbound)
        if (row.said.how == aprot::catalogue::Carried::AsArgument && (begins(row.said.words) || begins(row.said.other)))
            return true;
    return false;
}

}  // namespace

void ExpectLiteralFormats(const std::vector<aphost::LogRecord> &records) {
    for (const aphost::LogRecord &r : records) {
        EXPECT_FALSE(r.format.empty()) << "no format kept for: " << r.text;
        const bool labelled = r.format.rfind("Vela Rcv %s ", 0) == 0;
        if (labelled) {
            EXPECT_TRUE(LabelledByARow(r.text)) << "words passed as an argument: " << r.format;
        }
        // Starting at 1 skips the leading match already judged above.
        EXPECT_EQ(r.format.find("Vela Rcv %", labelled ? 1 : 0), std::string::npos)
            << "words passed as an argument: " << r.format;
        // Without a % the whole format has to begin the text.
        const std::string head = r.format.substr(0, r.format.find('%'));
        EXPECT_EQ(r.text.compare(0, head.size(), head), 0) << "format " << r.format << " for the line " << r.text;
    }
}

std::string LogTest::OnlyLine() const {
    EXPECT_EQ(log.records.size(), 1u);
    return log.records.empty() ? std::string() : log.records.back().text;
}

int LogTest::OnlyLevel() const {
    EXPECT_EQ(log.records.size(), 1u);
    return log.records.empty() ? -1 : log.records.back().level;
}
