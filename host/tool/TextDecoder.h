// Inbound texts through AProtocolParase with every callback registered, each
// delivery printed as one line on standard output, and one line on standard
// error for every text that reached no callback, saying why. `decode` runs
// it over files, `host` over the lines a peer sends.
#ifndef APROTOCOL_TOOL_TEXTDECODER_H
#define APROTOCOL_TOOL_TEXTDECODER_H

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "Tables.h"

namespace aptool {

class TextDecoder : public Delivery {
public:
    // Why a text reached no callback, in the order the summary lists them.
    enum class Reason { TooLong, Cut, NulByte, NotJson, NotObject, NoId, NoHandler, MissingMember, NoCallback, kCount };

    // Registers every callback and the debug hook while it lives. `text`:
    // the compact form; `showSource`: each delivery names its source.
    TextDecoder(bool text, bool showSource);
    ~TextDecoder() override;
    TextDecoder(const TextDecoder &) = delete;
    TextDecoder &operator=(const TextDecoder &) = delete;

    struct Result {
        int id = 0;          // the text's "Id" as the dispatcher reads it, 0 without one
        int deliveries = 0;  // callback calls
    };
    // One text of `len` bytes, line `line` of `source`.
    Result OneText(const char *text, std::size_t len, const std::string &source, long line);
    // A line that never became a text (the channel's line limit): counted
    // and reported like a dropped text.
    void Dropped(Reason r, const std::string &why, const std::string &source, long line);
    // Messages read, deliveries per handler, drops per reason; on stderr.
    void Summary() const;

    Out &Begin(const char *registration) override;
    void End() override;

private:
    static void Hook(const char *);

    const bool text_;
    const bool showSource_;
    std::string source_;
    long line_ = 0;
    int id_ = 0;
    std::unique_ptr<Out> out_;
    std::string prefix_;
    std::string handler_;
    long read_ = 0;
    long deliveredLines_ = 0;
    int deliveriesThisLine_ = 0;
    std::map<std::string, long> delivered_;
    long dropped_[static_cast<int>(Reason::kCount)] = {};
    static inline int hookCalls_ = 0;
};

}  // namespace aptool

#endif
