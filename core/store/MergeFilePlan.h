// The plan of document-file renames a database merge leaves in "<database folder>/MergeMoveDataFiles.dat".
// The merge writes the plan; the commit of the merged database carries it out and marks each line
// done, and a plan left unfinished by a kill is finished at the next load.
//
// One line per re-keyed document (old key, new key, old file name, new file name):
//   queued document: "1;<old>;<new>;<old name>;<new name>;OK\r\n" (nothing to rename on this device)
//   stored document: "0;<old>;<new>;<old name>;<new name>;" then "OK\r\n" once the file and its
//                    thumbnail carry their new names; a line still to do ends in "\r\n" alone, so
//                    that every line of the plan stays a line.
// Names are plain file names (no folder, no ';', no control characters): they become paths in the
// document folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/Env.h"

struct SMergeFileMove {
    bool bQueued = false;
    uint32_t nOldKey = 0;
    uint32_t nNewKey = 0;
    std::string sOldName;
    std::string sNewName;
    bool bDone = false;  // always true for a queued document
};

inline constexpr char kMergeFilePlanName[] = "/MergeMoveDataFiles.dat";

// "<sDatabaseFolder>/MergeMoveDataFiles.dat".
std::string sMergeFilePlanPath(const std::string& sDatabaseFolder);

// Whether the name may stand in a plan line and be used as a file name in one folder.
bool IsPlanFileName(std::string_view sName);

// The line of one move, "\r\n" included.
std::string FormatMergeFileMove(const SMergeFileMove& move);
// All lines of the plan.
std::string FormatMergeFilePlan(const std::vector<SMergeFileMove>& moves);

// Parses a whole plan. False (with the reason) for a line that is not of the formats above; the
// moves parsed so far stay in *pMoves.
bool ParseMergeFilePlan(std::string_view text, std::vector<SMergeFileMove>* pMoves, std::string* psReason);

// Writes the plan anew (created or truncated), synced. EINVAL for a move with a name that
// IsPlanFileName refuses (nothing written).
[[nodiscard]] EnvErrno WriteMergeFilePlan(CEnv& env, const std::string& sPath, const std::vector<SMergeFileMove>& moves);
// Reads and parses the plan; EINVAL (reason set) for a damaged plan, ENOENT when there is none.
[[nodiscard]] EnvErrno ReadMergeFilePlan(CEnv& env, const std::string& sPath, std::vector<SMergeFileMove>* pMoves,
                                         std::string* psReason);
