// The words of the reference host's commands that name the catalogue's
// messages: the identifier of a wait or an expect and an expect's KEYs,
// checked when the command is read (a typo is named at once instead of
// failing the check when its time is up), and the same words offered to the
// prompt's completion.
#ifndef APROTOCOL_TOOL_TALK_HOSTWORDS_H
#define APROTOCOL_TOOL_TALK_HOSTWORDS_H

#include <string>
#include <vector>

namespace aptool::hostwords {

// The identifier `word` names for `verb` (wait, expect): one of a message
// the host receives; throws ToolError (input) for any other.
int MessageId(const std::string &verb, const std::string &word);

// Throws ToolError (input) when `key` names no value that a delivery of
// `id` holds, at any depth ("ret", "version.szSoftVer", "list.0.szName");
// a message the tool knows no values of takes any key.
void CheckKey(int id, const std::string &key);

// For completion: the identifiers a wait or an expect takes, and the KEY=
// of each value that a delivery of `id` holds, a list's entries as entry 0.
std::vector<std::string> Identifiers();
std::vector<std::string> Keys(int id);

}  // namespace aptool::hostwords

#endif
