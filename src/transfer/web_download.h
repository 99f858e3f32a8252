#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "transfer/transfer_record.h"

namespace zv::transfer {

/// One download from the office server, as DownFromWeb hands it to its worker.
struct WebDownloadJob {
    std::string url;     ///< what to fetch
    std::string target;  ///< the wanted local path (made unique before the download)
    std::shared_ptr<TransferRecord> record;  ///< its cancel flag stops the download
    /// Runs after a successful download with the path written.
    std::function<void(const std::string& path)> onSuccess;
    /// Longest time without any data before the download gives up (a server that never
    /// answers, or only redirects).
    std::chrono::milliseconds stallLimit{120000};
    /// How the download's waits sleep (std::this_thread by default).
    std::function<void(std::chrono::milliseconds)> sleeper;
};

/// The path itself when no file of that name exists, else "name.i.ext" (or "path.i" without
/// a "." in the name) for the smallest i from 1 up that is free.
std::string UniqueTargetPath(const std::string& path);

/// Creates the target's folders, makes its name unique, downloads with resume and progress
/// into the record, and ends the record with the outcome. Runs on the job's worker thread.
void RunWebDownload(const WebDownloadJob& job);

}  // namespace zv::transfer
