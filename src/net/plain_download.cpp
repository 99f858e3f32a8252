/*
 * Fetches a URL straight into a file with one blocking libcurl easy transfer; unique_ptr deleters
 * release the handle and the FILE on every return.
 */
#include "net/plain_download.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

namespace zv::net {
namespace {

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
    // Returns the bytes written; a short write makes libcurl abort the transfer with an error,
    // which then removes the file.
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

}  // namespace

bool PlainDownload(const std::string& url, const std::string& path,
                   std::chrono::seconds stallLimit) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!easy || !file) {
        return false;
    }
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    // An HTTP status of 400 or more counts as failure, so error pages are not kept as downloads.
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // With a floor of 1 byte per second, a transfer that moves nothing for stallLimit seconds is
    // aborted.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallLimit.count()));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteToFile);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, file.get());
    const CURLcode code = curl_easy_perform(e);
    // The flush result is taken before closing so unwritable buffered data also fails the
    // download, and the file is closed before it is removed.
    const bool written = std::fflush(file.get()) == 0;
    file.reset();
    if (code != CURLE_OK || !written) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace zv::net
