#pragma once
// Reads a file into a fresh document on a thread of its own, so that no file can freeze the window:
// the window keeps painting while it waits, and may stop waiting (Cancel), leaving the open
// document as it was. A read that is no longer waited for still ends on its thread and is thrown
// away; its thread is joined when this goes.
#include "dib/CorvalaDoc.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CDocumentReading {
public:
    // How a file is read into a document; tests slow it down. Returns OnOpenDocument's answer.
    using ReadFn = std::function<bool(CCorvalaDoc& doc, const std::string& strPath)>;

    CDocumentReading() = default;
    ~CDocumentReading();
    CDocumentReading(const CDocumentReading&) = delete;
    CDocumentReading& operator=(const CDocumentReading&) = delete;

    struct COutcome {
        bool bOpened = false;
        // The messages the read would have shown, in order; shown by the caller on its own thread.
        std::vector<std::string> messages;
        std::unique_ptr<CCorvalaDoc> pDoc;
    };

    // Starts reading; false while a read is waited for.
    bool Start(const std::string& strPath, ReadFn read);
    bool IsReading() const { return m_pJob != nullptr; }
    bool IsFinished() const;
    // The finished read's outcome (IsFinished() must hold); the read is then over.
    COutcome Take();
    // Stops waiting for the read.
    void Abandon();

private:
    struct CJob {
        std::atomic<bool> bFinished{false};
        COutcome outcome;
        std::thread thread;
    };
    std::shared_ptr<CJob> m_pJob;
    std::vector<std::shared_ptr<CJob>> m_abandoned;
};
