// CTextMatcher: the auto-fill matcher of the document search. The host queues search texts
// (AddSearchText); a scheduler job searches the newest one (Reset, then the lookups of the text
// lists, the address master and the full-text index offer hits through IsEqual and AddText) and
// hands sText to the host, or in research mode takes the keys of the hits (GetResults).
//
// Result text, one line per hit: "<kind>;<prefix> <text>\n" for subjects, tags, address names and
// places (prefix: the kind's search prefix, e.g. "1;tag: Versicherung"), then "4;<chosen words
// each followed by a blank><word>\n" for full-text words ("4;stadt werke").
//
// Threads: one job at a time. Reset waits while a job runs and gives up after 500 waits of 10 ms
// without taking the job over; SetReady ends the job of the thread whose Reset succeeded (a
// SetReady of another thread is ignored). The queue and the ready flag sit under the matcher's
// mutex; the hits are touched only by the running job, which holds the main database's lock
// for every lookup. The abort flag may be set from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/IntArray.h"

class CEnv;

class CTextMatcher {
public:
    enum Kind : int { eSubject = 0, eTag = 1, eAdressName = 2, ePlace = 3, eFulltext = 4 };
    enum Filter : uint32_t { eFilterFulltext = 1, eFilterSubjects = 2, eFilterTags = 4, eFilterNames = 8,
                             eFilterPlaces = 16, eFilterAll = 255 };

    // pEnv (null: the real one) gives the waits of Reset.
    explicit CTextMatcher(CEnv* pEnv = nullptr);
    CTextMatcher(const CTextMatcher&) = delete;
    CTextMatcher& operator=(const CTextMatcher&) = delete;

    // --- Request queue and job ---
    void AddSearchText(const char* szText);
    // Starts the job for the newest queued text (older ones are dropped; the argument is not
    // used): its prefix ("tag:" ...) selects one kind, else nFlags; 0 is research mode. False when
    // nothing is queued or another job still runs after 5 s.
    bool Reset(const char* szText, uint32_t nFlags);
    // Ends the job started by this thread's Reset.
    void SetReady();
    bool bIsReady();
    // Asks the running lookups to stop; cleared by the next search.
    void Abort() { m_bAbort.store(true); }
    bool IsAborted() const { return m_bAbort.load(); }

    // --- The running search ---
    uint32_t nFlags() const { return m_Flags; }
    bool IsRecherche() const { return m_bRecherche; }
    bool IsLastWordComplete() const { return m_bLastWordComplete; }
    const std::vector<std::string>& SearchWords() const { return m_aktSearchWoerter; }
    // The search text in upper case, without its prefix (the running job's thread).
    const std::string& sSearchText() const { return m_sSearch; }
    // Keys of deleted documents, never offered as full-text hits.
    void SetDeletedKeys(const CIntArray& keys) { m_deletedKeys.CopyFrom(keys); }

    // Whether a candidate (upper case) holds the search words: all but the last equal to distinct
    // words of it and the last the start of another (equal too in research mode). The matching
    // words are kept for the subject hit that AddText builds.
    bool IsEqual(const char* szUpper);
    // Offers one hit; false tells the caller to stop collecting.
    bool AddText(const char* szText, const CIntArray& keys, int nKind);
    // Before every full-text word after the first (true): the first word hit so far is chosen and
    // later words keep only its documents. False forgets the chosen words.
    void SetVolltextModeAnd(bool bAnd);
    // Research mode: the keys of the full-text hit equal to the last search word.
    bool VolltextInList(CIntArray& keys);
    // The union of the hits' keys (full-text hits in research mode); their count.
    uint32_t GetResults(CIntArray& keys) const;
    // The result text (malloc; the caller frees).
    char* sText() const;
    // The search text to search again once a document was deleted (empty: none); any thread.
    std::string ReloadCache();
    // Clears the hits and the abort flag.
    void Free();

private:
    struct CTextMatch {
        std::string sText;
        CIntArray keys{true};
        int nKind = 0;
        // Whether the hit's text in upper case is szUpper (an empty text only equals an empty one).
        bool isEqualUpper(const char* szUpper) const;
    };
    using Hits = std::vector<std::unique_ptr<CTextMatch>>;

    // Written by the job's thread under the mutex, so that ReloadCache may read it from another.
    void SetSearchText(std::string sText);
    bool AddVolltext(const char* szText, CIntArray& keys);
    bool AddSubject(const char* szText, const CIntArray& keys);
    static void AppendHit(Hits& hits, const std::string& sText, const CIntArray& keys, int nKind);

    CEnv* m_pEnv;
    std::mutex m_mutex;  // guards the three below and the writes of m_sSearch
    std::vector<std::string> m_aSearchTexte;
    bool m_bIsReady = true;
    std::thread::id m_jobThread;

    std::atomic<bool> m_bAbort{false};
    uint32_t m_Flags = 0;
    bool m_bRecherche = false;
    bool m_bLastWordComplete = false;
    bool m_bVolltextModeAnd = false;
    std::string m_sSearch;
    std::vector<std::string> m_aktSearchWoerter;
    std::vector<std::string> m_foundWoerter;
    Hits m_textMatchList;
    Hits m_textMatchListVolltext;
    // The full-text words chosen so far and the documents they share.
    std::vector<std::string> m_chosenTexte;
    CIntArray m_chosenKeys{true};
    CIntArray m_deletedKeys{true};
};

// The matcher of the document search; built on first use and never destroyed.
CTextMatcher& TextMatcher();
