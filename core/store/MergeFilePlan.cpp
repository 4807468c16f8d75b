/*
 * Converts merge file plans between move records and text lines, and reads and writes them through
 * CEnv. Formatting and parsing mirror each other line for line, so a written plan always parses
 * again. Writing checks every file name before any byte is written; reading refuses an oversized
 * file before loading it and then parses the whole text. A parse error names the line.
 */
#include "core/store/MergeFilePlan.h"

#include <cerrno>
#include <charconv>

#include "core/foundation/Format.h"

namespace {

// A plan names documents of one folder; anything larger is not a plan this store wrote.
constexpr uint64_t kMaxPlanBytes = 64u << 20;

// The whole field must be a decimal number that fits uint32_t. "", "12x", "-1", "+5" and
// "4294967296" are all refused.
bool ParseKey(std::string_view sField, uint32_t* pnKey) {
    if (sField.empty()) return false;
    const auto [pEnd, ec] = std::from_chars(sField.data(), sField.data() + sField.size(), *pnKey);
    return ec == std::errc() && pEnd == sField.data() + sField.size();
}

// Splits at ';' into at most nMax fields; false when there are more.
bool SplitFields(std::string_view sLine, std::vector<std::string_view>* pFields, size_t nMax) {
    pFields->clear();
    size_t nStart = 0;
    while (true) {
        const size_t nPos = sLine.find(';', nStart);
        // Checked before each push, so the call fails on field nMax+1. For example, seven fields
        // with nMax 6 fail, while "a;" gives {"a", ""}.
        if (pFields->size() == nMax) return false;
        if (nPos == std::string_view::npos) {
            pFields->push_back(sLine.substr(nStart));
            return true;
        }
        pFields->push_back(sLine.substr(nStart, nPos - nStart));
        nStart = nPos + 1;
    }
}

bool ParseLine(std::string_view sLine, SMergeFileMove* pMove, std::string* psReason) {
    std::vector<std::string_view> fields;
    // kind;old;new;old name;new name;"OK" or ""
    if (!SplitFields(sLine, &fields, 6) || fields.size() != 6) {
        *psReason = "not six fields";
        return false;
    }
    if (fields[0] != "0" && fields[0] != "1") {
        *psReason = "unknown kind";
        return false;
    }
    pMove->bQueued = fields[0] == "1";
    if (!ParseKey(fields[1], &pMove->nOldKey) || !ParseKey(fields[2], &pMove->nNewKey)) {
        *psReason = "bad key";
        return false;
    }
    // The same name rule as WriteMergeFilePlan, so a read plan can only name plain files of one
    // folder.
    if (!IsPlanFileName(fields[3]) || !IsPlanFileName(fields[4])) {
        *psReason = "bad file name";
        return false;
    }
    pMove->sOldName = fields[3];
    pMove->sNewName = fields[4];
    if (fields[5] != "OK" && !fields[5].empty()) {
        *psReason = "bad end";
        return false;
    }
    pMove->bDone = fields[5] == "OK";
    // The formatter always writes queued lines with OK, so one without it is not a written plan.
    if (pMove->bQueued && !pMove->bDone) {
        *psReason = "queued document without OK";
        return false;
    }
    return true;
}

}  // namespace

std::string sMergeFilePlanPath(const std::string& sDatabaseFolder) { return sDatabaseFolder + kMergeFilePlanName; }

bool IsPlanFileName(std::string_view sName) {
    if (sName.empty() || sName == "." || sName == "..") return false;
    for (const char c : sName) {
        if (c == ';' || c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

std::string FormatMergeFileMove(const SMergeFileMove& move) {
    if (move.bQueued) {
        // Queued lines get OK regardless of bDone.
        return sFormatC("1;%u;%u;%s;%s;OK\r\n", move.nOldKey, move.nNewKey, move.sOldName.c_str(),
                        move.sNewName.c_str());
    }
    return sFormatC("0;%u;%u;%s;%s;%s\r\n", move.nOldKey, move.nNewKey, move.sOldName.c_str(), move.sNewName.c_str(),
                    move.bDone ? "OK" : "");
}

std::string FormatMergeFilePlan(const std::vector<SMergeFileMove>& moves) {
    std::string sText;
    for (const SMergeFileMove& move : moves) sText += FormatMergeFileMove(move);
    return sText;
}

// Every line must end in "\r\n". Empty text gives an empty plan and true. A lone "\n" stays inside
// the line and fails its field checks. Lines are numbered from 1 in the reason.
bool ParseMergeFilePlan(std::string_view text, std::vector<SMergeFileMove>* pMoves, std::string* psReason) {
    pMoves->clear();
    size_t nLine = 1;
    while (!text.empty()) {
        const size_t nEnd = text.find("\r\n");
        if (nEnd == std::string_view::npos) {
            *psReason = sFormatC("line %zu: no line end", nLine);
            return false;
        }
        SMergeFileMove move;
        std::string sReason;
        if (!ParseLine(text.substr(0, nEnd), &move, &sReason)) {
            *psReason = sFormatC("line %zu: %s", nLine, sReason.c_str());
            return false;
        }
        pMoves->push_back(std::move(move));
        // Skips the line and its two-byte "\r\n".
        text.remove_prefix(nEnd + 2);
        ++nLine;
    }
    return true;
}

EnvErrno WriteMergeFilePlan(CEnv& env, const std::string& sPath, const std::vector<SMergeFileMove>& moves) {
    for (const SMergeFileMove& move : moves) {
        // All names are checked before formatting, so a bad name writes nothing.
        if (!IsPlanFileName(move.sOldName) || !IsPlanFileName(move.sNewName)) return EINVAL;
    }
    const std::string sText = FormatMergeFilePlan(moves);
    return env.WriteBytesToFile(
        sPath, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(sText.data()), sText.size()));
}

EnvErrno ReadMergeFilePlan(CEnv& env, const std::string& sPath, std::vector<SMergeFileMove>* pMoves,
                           std::string* psReason) {
    pMoves->clear();
    uint64_t nSize = 0;
    if (const EnvErrno e = env.GetFileSize(sPath, &nSize); e != kEnvOk) return e;
    // Checked before reading, so an oversized file is never loaded into memory.
    if (nSize > kMaxPlanBytes) {
        *psReason = sFormatC("plan of %llu bytes", static_cast<unsigned long long>(nSize));
        return EINVAL;
    }
    std::vector<uint8_t> data;
    if (const EnvErrno e = env.ReadFileToBytes(sPath, &data); e != kEnvOk) return e;
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    // A damaged plan maps to EINVAL, with the reason set by the parser.
    return ParseMergeFilePlan(text, pMoves, psReason) ? kEnvOk : EINVAL;
}
