/*
 * Builds the search field's auto-fill hits. The host queues texts with AddSearchText. Reset takes
 * the newest one, drops the rest, waits until the previous job called SetReady, reads a leading
 * label as a filter, and splits the upper-cased rest into search words. The text lists then pass
 * candidates through IsEqual and AddText, which sort them into list hits or full-text hits under
 * their limits. sText renders both for the host and GetResults collects their keys. m_mutex guards
 * only the queue, the ready flag, the job thread and the search text; the hit lists are used
 * without it.
 */
#include "core/store/TextMatcher.h"

#include <algorithm>
#include <cstring>

#include "core/foundation/Env.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/store/TextCopies.h"

namespace {

// Reset polls every 10 ms for up to 500 rounds, so it gives up after about five seconds.
constexpr uint32_t kWaitMillis = 10;
constexpr int kWaitRounds = 500;
constexpr size_t kMaxVolltextHits = 10;
// AddText returns false once m_textMatchList holds more than 20 hits.
constexpr size_t kMaxListHits = 20;
// Counted over every hit in m_textMatchList, so a subject is refused past 10 hits while other
// kinds go on to 20.
constexpr size_t kMaxSubjectHits = 10;
// Trailing characters a full-text word loses before it is shown.
constexpr char kStripped[] = "()[]':,;.!?|\x97-\x95` {}\"=+~/\\_<>";

// Parallel to kPrefixFilters: the prefix text at position i sets the filter at position i. sText
// also uses a hit's nKind as a position here, so list hits need nKind 0 to 3.
constexpr CTextResourcen::enText kPrefixTexts[] = {CTextResourcen::eTextSearchTitle, CTextResourcen::eTextSearchTag,
                                                   CTextResourcen::eTextSearchAddress, CTextResourcen::eTextSearchPlace};
constexpr uint32_t kPrefixFilters[] = {CTextMatcher::eFilterSubjects, CTextMatcher::eFilterTags,
                                       CTextMatcher::eFilterNames, CTextMatcher::eFilterPlaces};

// ASCII and the two-byte UTF-8 Latin-1 capitals.
std::string sLower(std::string s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 'A' && c <= 'Z') {
            s[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < s.size()) {
            const unsigned char d = static_cast<unsigned char>(s[i + 1]);
            // 0x80 to 0x9E after 0xC3 are the capitals À to Þ, except 0x97, the multiplication
            // sign. Adding 32 gives the small letter: Ä (C3 84) becomes ä (C3 A4). The ++i skips
            // the second byte either way.
            if (d >= 0x80 && d <= 0x9E && d != 0x97) s[i + 1] = static_cast<char>(d + 32);
            ++i;
        }
    }
    return s;
}

// Splits on blanks only and drops the empty words that runs of blanks would give; " A  B" gives A
// and B. For the last word find returns npos, and substr takes the rest.
std::vector<std::string> Words(const std::string& sText) {
    std::vector<std::string> words;
    size_t nAt = 0;
    while ((nAt = sText.find_first_not_of(' ', nAt)) != std::string::npos) {
        const size_t nEnd = sText.find(' ', nAt);
        words.push_back(sText.substr(nAt, nEnd - nAt));
        nAt = nEnd;
    }
    return words;
}

bool StartsWith(const std::string& s, const std::string& sPrefix) { return s.compare(0, sPrefix.size(), sPrefix) == 0; }

}  // namespace

// A null environment falls back to CEnv::Default(), which then supplies the sleeps.
CTextMatcher::CTextMatcher(CEnv* pEnv) : m_pEnv(pEnv ? pEnv : CEnv::Default()) {}

void CTextMatcher::AddSearchText(const char* szText) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null text queues an empty string, which Reset then takes as the newest.
    m_aSearchTexte.emplace_back(szText ? szText : "");
}

bool CTextMatcher::bIsReady() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bIsReady;
}

void CTextMatcher::SetReady() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A job whose Reset gave up must not end the job that still runs.
    if (!m_bIsReady && m_jobThread != std::this_thread::get_id()) {
        Tracer().Write(10, "CTextMatcher::SetReady ignoriert: Job eines anderen Threads laeuft");
        return;
    }
    m_bIsReady = true;
    // Clearing the job thread lets any thread's Reset start the next job.
    m_jobThread = std::thread::id();
}

// szText is ignored; the text comes from the queue. A true result leaves m_bIsReady false, so the
// caller must end the job with SetReady, or every later Reset waits five seconds and gives up.
bool CTextMatcher::Reset(const char* /*szText*/, uint32_t nFlags) {
    std::string sText;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // With nothing queued no job starts and the earlier hits stay.
        if (m_aSearchTexte.empty()) return false;
        Tracer().Write(100, "1000 CTextMatcher::Reset wait for m_bIsReady:%d", m_bIsReady);
        for (int nRound = 1; !m_bIsReady; ++nRound) {
            // The lock is dropped while sleeping so that SetReady and AddSearchText can take it.
            lock.unlock();
            m_pEnv->SleepMillis(kWaitMillis);
            lock.lock();
            if (nRound == 100) Tracer().Write(10, "Wait 1 sec CTextMatcher::Reset m_bIsReady:%d", m_bIsReady);
            if (nRound == 200) Tracer().Write(10, "Wait 2 sec CTextMatcher::Reset m_bIsReady:%d", m_bIsReady);
            // The running job keeps the matcher: a second job never runs beside it.
            if (nRound == kWaitRounds && !m_bIsReady) {
                Tracer().Write(10, "Wait 5 sec ABBORT CTextMatcher::Reset m_bIsReady:%d %s", m_bIsReady, m_sSearch.c_str());
                return false;
            }
        }
        Tracer().Write(100, "1001 CTextMatcher::Reset m_bIsReady:%d", m_bIsReady);
        // Checked again because another Reset may have taken the queue while the lock was dropped.
        if (m_aSearchTexte.empty()) {
            Tracer().Write(100, "1010 CTextMatcher::Reset return false m_aSearchTexte.size() == 0");
            return false;
        }
        m_bIsReady = false;
        m_jobThread = std::this_thread::get_id();
        // Only the newest queued text is searched; the older ones are discarded.
        sText = m_aSearchTexte.back();
        Tracer().Write(41, "SearchAutoFill %d Entries SearchTexte:%s", static_cast<int>(m_aSearchTexte.size()),
                       sText.c_str());
        for (const std::string& s : m_aSearchTexte) Tracer().Write(41, "SearchAutoFill delete:%s", s.c_str());
        m_aSearchTexte.clear();
    }

    m_bRecherche = nFlags == 0;
    m_Flags = 0;
    bool bPrefix = false;
    // The text up to and including the first colon, upper-cased, must equal one of the resource
    // texts upper-cased, colon included, to count as a label.
    const size_t nColon = sText.find(':');
    if (nColon != std::string::npos) {
        const std::string sHead = sUpper(sText.substr(0, nColon + 1));
        for (size_t i = 0; i < std::size(kPrefixTexts) && !bPrefix; ++i) {
            if (sHead != sUpper(TextResourcen().sTextBase(kPrefixTexts[i]))) continue;
            m_Flags = kPrefixFilters[i];
            bPrefix = true;
        }
    }
    if (bPrefix) {
        const size_t nRest = sText.find_first_not_of(' ', nColon + 1);
        // A label with nothing after it clears the search words and the hits and still reports a
        // started job.
        if (nRest == std::string::npos) {
            SetSearchText("");
            m_aktSearchWoerter.clear();
            Free();
            return true;
        }
        sText.erase(0, nRest);
    } else {
        // Without a label the caller's flags apply.
        m_Flags = nFlags;
    }
    m_bLastWordComplete = false;
    m_bVolltextModeAnd = false;
    // Only a research search without a label keeps the earlier hits. Free also clears the abort
    // flag.
    if (!(m_bRecherche && !bPrefix)) Free();
    SetSearchText(sUpper(sText));
    m_aktSearchWoerter = Words(m_sSearch);
    // A trailing blank marks the last word as typed out.
    m_bLastWordComplete = !m_sSearch.empty() && m_sSearch.back() == ' ';
    Tracer().Write(100, "1000 CTextMatcher::Reset Exit");
    return true;
}

// Every search word but the last must equal a whole candidate word, and the last only has to begin
// one; in research mode all of them must be whole. Each candidate word is used once, so "A A"
// needs two A words. For example BANK, MÜ against "BANK MÜNCHEN" gives true with the found words
// BANK and MÜNCHEN, which AddSubject then uses.
bool CTextMatcher::IsEqual(const char* szUpper) {
    m_foundWoerter.clear();
    const size_t n = m_aktSearchWoerter.size();
    if (n == 0 || szUpper == nullptr) return false;
    std::vector<std::string> words = Words(szUpper);
    const size_t nExact = m_bRecherche ? n : n - 1;
    for (size_t i = 0; i < nExact; ++i) {
        const auto it = std::find(words.begin(), words.end(), m_aktSearchWoerter[i]);
        if (it == words.end()) return false;
        m_foundWoerter.push_back(*it);
        words.erase(it);  // each candidate word stands for one search word
    }
    if (nExact == n) return true;
    const auto it = std::find_if(words.begin(), words.end(),
                                 [this](const std::string& w) { return StartsWith(w, m_aktSearchWoerter.back()); });
    if (it == words.end()) return false;
    m_foundWoerter.push_back(*it);
    return true;
}

void CTextMatcher::AppendHit(Hits& hits, const std::string& sText, const CIntArray& keys, int nKind) {
    auto pHit = std::make_unique<CTextMatch>();
    pHit->sText = sText;
    pHit->keys.AddUnique(keys);
    pHit->nKind = nKind;
    hits.push_back(std::move(pHit));
}

bool CTextMatcher::AddText(const char* szText, const CIntArray& keys, int nKind) {
    if (nKind == eFulltext) {
        // The keys go into a new array because AddVolltext removes deleted keys, and in AND mode
        // unchosen ones, from its argument.
        CIntArray live(true);
        live.AddUnique(keys);
        return AddVolltext(szText, live);
    }
    if (nKind == eSubject) return AddSubject(szText, keys);
    // Hits of the other kinds are never merged: each call appends one.
    AppendHit(m_textMatchList, szText ? szText : "", keys, nKind);
    return m_textMatchList.size() <= kMaxListHits;
}

bool CTextMatcher::AddVolltext(const char* szText, CIntArray& keys) {
    keys.Remove(m_deletedKeys);
    if (m_bVolltextModeAnd) keys.RemoveNotEqual(m_chosenKeys);
    if (keys.GetCount() == 0) return true;
    std::string sText(szText ? szText : "");
    // The explicit length keeps the set's terminating NUL out of the set. When nothing is left,
    // npos+1 wraps to 0 and max raises it to 1, so the first character stays. For example
    // "Rechnung)." keeps 8 bytes and becomes "rechnung".
    const size_t nKeep = std::max<size_t>(1, sText.find_last_not_of(kStripped, std::string::npos, sizeof kStripped - 1) + 1);
    const bool bStripped = nKeep < sText.size();
    sText = sLower(sText.substr(0, nKeep));
    // Only a stripped word joins an equal hit; an unstripped word always adds a new hit.
    if (bStripped)
        for (auto& pHit : m_textMatchListVolltext)
            if (pHit->sText == sText) {
                pHit->keys.AddUnique(keys);
                return true;
            }
    AppendHit(m_textMatchListVolltext, sText, keys, eFulltext);
    if (m_textMatchListVolltext.size() <= kMaxVolltextHits) return true;
    // Short words (one or two letters) make room for longer ones.
    if (m_textMatchListVolltext.front()->sText.size() <= 2) {
        m_textMatchListVolltext.erase(m_textMatchListVolltext.begin());
        return true;
    }
    return false;
}

bool CTextMatcher::AddSubject(const char* szText, const CIntArray& keys) {
    // The hit shows the subject's words that matched, in their order and case.
    std::string sHit;
    // Relies on IsEqual having just filled m_foundWoerter for this candidate. Each found word is
    // used once and the rest is cleared afterwards.
    for (const std::string& sWord : Words(szText ? szText : "")) {
        const auto it = std::find(m_foundWoerter.begin(), m_foundWoerter.end(), sUpper(sWord));
        if (it == m_foundWoerter.end()) continue;
        m_foundWoerter.erase(it);
        sHit += (sHit.empty() ? "" : " ") + sWord;
    }
    m_foundWoerter.clear();
    for (auto& pHit : m_textMatchList)
        if (pHit->nKind == eSubject && VelunoraStringIsEqual(pHit->sText.c_str(), sHit.c_str())) {
            pHit->keys.AddUnique(keys);
            return true;
        }
    AppendHit(m_textMatchList, sHit, keys, eSubject);
    return m_textMatchList.size() <= kMaxSubjectHits;
}

// Turning AND on takes the first full-text hit as chosen. Its keys start or narrow m_chosenKeys,
// its text joins m_chosenTexte (printed before each later full-text hit), and the hit list empties
// for the next word. Turning it off forgets all chosen words.
void CTextMatcher::SetVolltextModeAnd(bool bAnd) {
    m_bVolltextModeAnd = bAnd;
    if (!bAnd) {
        m_chosenTexte.clear();
        m_chosenKeys.Free();
        return;
    }
    if (m_textMatchListVolltext.empty()) return;
    if (m_textMatchListVolltext.size() > 1)
        Tracer().Write(10, "SetVolltextModeAnd %d Treffer in Ebene 0", static_cast<int>(m_textMatchListVolltext.size()));
    const CTextMatch& first = *m_textMatchListVolltext.front();
    if (m_chosenTexte.empty())
        m_chosenKeys.CopyFrom(first.keys);
    else
        m_chosenKeys.RemoveNotEqual(first.keys);
    m_chosenTexte.push_back(first.sText);
    m_textMatchListVolltext.clear();
}

// Looks for a full-text hit equal to the last search word lower-cased, so RECHNUNG looks for
// "rechnung". On a miss every hit is freed.
bool CTextMatcher::VolltextInList(CIntArray& keys) {
    if (m_aktSearchWoerter.empty()) return false;
    const std::string sLast = sLower(m_aktSearchWoerter.back());
    for (auto& pHit : m_textMatchListVolltext)
        if (pHit->sText == sLast) {
            keys.CopyFrom(pHit->keys);
            return true;
        }
    Free();
    return false;
}

// With any filter set the list hits supply the keys, otherwise the full-text hits. Keys already in
// the argument stay.
uint32_t CTextMatcher::GetResults(CIntArray& keys) const {
    for (const auto& pHit : m_Flags != 0 ? m_textMatchList : m_textMatchListVolltext) keys.AddUnique(pHit->keys);
    return keys.GetCount();
}

// Each list hit is printed as kind, ";", prefix text and blank, then its text. Each full-text hit
// is printed as "4;", the chosen words and its text. The buffer comes from malloc and is null when
// that fails.
char* CTextMatcher::sText() const {
    std::string sOut;
    for (const auto& pHit : m_textMatchList) {
        sOut += std::to_string(pHit->nKind) + ";" + TextResourcen().sTextBase(kPrefixTexts[pHit->nKind]) + " ";
        sOut += pHit->sText + "\n";
    }
    for (const auto& pHit : m_textMatchListVolltext) {
        sOut += "4;";
        for (const std::string& sChosen : m_chosenTexte) sOut += sChosen + " ";
        sOut += pHit->sText + "\n";
    }
    char* pOut = static_cast<char*>(std::malloc(sOut.size() + 1));
    if (pOut != nullptr) std::memcpy(pOut, sOut.c_str(), sOut.size() + 1);
    return pOut;
}

void CTextMatcher::SetSearchText(std::string sText) {
    // Under the lock because ReloadCache reads m_sSearch.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sSearch = std::move(sText);
}

std::string CTextMatcher::ReloadCache() {
    std::lock_guard<std::mutex> lock(m_mutex);
    Tracer().Write(100, "CTextMatcher::ReloadCache %s", m_sSearch.c_str());
    return m_sSearch;
}

// Chosen texts and keys survive; only SetVolltextModeAnd(false) clears them.
void CTextMatcher::Free() {
    m_bAbort.store(false);
    m_textMatchList.clear();
    m_textMatchListVolltext.clear();
    m_foundWoerter.clear();
}

// Created on first use and never destroyed, so it stays usable while statics are torn down.
CTextMatcher& TextMatcher() {
    static CTextMatcher* pMatcher = new CTextMatcher();
    return *pMatcher;
}
