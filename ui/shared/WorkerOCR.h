// The host side of the core's text recognition: a process-long loop on the serial queue "WorkerOCR"
// takes the page images the core queues, recognises their lines (platform/recognition; engines are
// kept and lent to each recognition, whichever thread runs it) and sends them back with their boxes
// in page pixels; the core splits lines into words. It also answers the core's request to recognise a
// cut-out during analysis, and the PDF renderer recognises its rendered pages through runDetection on
// its own thread.
//
// Every page leaves the queue: a page without text is finished without words, and a page that cannot
// be decoded or recognised is tried again after 0.1 s, kMaxAttempts times in all, then finished without
// words and traced. Failures are trace lines only; nothing reaches the host. While a page is read, the
// core hears word by word, and each second in which the reading computes, that its recognition goes on
// (its waits follow that); stopping abandons the page being read.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/recognition/TextRecognizer.h"

class SerialQueue;

class WorkerOCR {
 public:
  // Tries of one page before it is finished without words.
  static constexpr int kMaxAttempts = 3;
  static constexpr int kPollMs = 100;

  // Queues the page loop on WorkerOCR.queue and registers the cut-out callback. Later calls return at
  // once; a call during a stop waits for it to end and starts afresh.
  static void start();
  // Ends the page loop (the page being read is abandoned, and so is any page or cut-out another thread
  // reads), unregisters the cut-out callback and drops the kept engines (also those of recognitions
  // without the loop); start runs it again. Tests stop the worker they started: once it has ended,
  // recognitions and loops over pages run as before.
  static void stop();
  // The core's shutdown step: stops the worker, and the library stays ended until the next start.
  static void shutDown();
  // While a stop runs, and from the library's end until the next start: readings are abandoned and
  // loops over pages end early.
  static bool stopping();
  // The page loop; returns only when the core shuts down (or at once when a loop already runs).
  static void doWork();
  // Recognises the page image (8-bit grey, BGR or BGRA; one of low resolution is read enlarged) and
  // writes its lines as the text of page (1-based). True when the page was written, also without
  // words; false when it stays queued.
  static bool runDetection(const cv::Mat& image, uint32_t page);
  // Recognises the image file and sends its lines without opening a page (the core's re-read).
  static void readAusschnitt(const QString& path);
  // The core's cut-out request: recognises a file (nothing for a null path); always true.
  static bool readOCRAusschnitt(const char* path);
  // Sends the lines with their boxes (16-bit, clamped) to the core, under wordLock.
  static void addRecognizedWords(const std::vector<SRecognisedLine>& lines);

  // Recognition engines made since the process started.
  static int TEST_enginesMade();

  static std::atomic<bool> isStarted;
  static std::atomic<bool> isRunning;
  static SerialQueue& queue();
  // Held while the lines of one recognition are handed to the core; taken after the core's full-text lock.
  static std::mutex& wordLock();
};
