/*
 * Wraps zlib for one-shot gzip work: GunzipBounded inflates a whole buffer in 64 KiB slices and
 * gives up once the output would pass a limit, and GzipCompress deflates a whole buffer in a
 * single call. ZStream ends the zlib stream on every return path.
 */
#include "net/gzip_inflate.h"

#include <zlib.h>

#include <algorithm>

namespace zv::net {
namespace {

// Owns a zlib stream and ends it however the function leaves.
struct ZStream {
    z_stream s{};
    bool inflating = true;
    bool open = false;
    ~ZStream() {
        if (open) {
            // The end call must match the init call, so inflating records which one was used.
            inflating ? inflateEnd(&s) : deflateEnd(&s);
        }
    }
};

}  // namespace

std::optional<std::string> GunzipBounded(std::string_view compressed, size_t maxOutput) {
    ZStream z;
    if (inflateInit2(&z.s, 32 + MAX_WBITS) != Z_OK) {  // 32: gzip or zlib header
        return std::nullopt;
    }
    z.open = true;
    z.s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.s.avail_in = static_cast<uInt>(std::min<size_t>(compressed.size(), UINT32_MAX));
    std::string out;
    char buffer[65536];
    for (;;) {
        z.s.next_out = reinterpret_cast<Bytef*>(buffer);
        z.s.avail_out = sizeof(buffer);
        const int rc = inflate(&z.s, Z_NO_FLUSH);
        const size_t produced = sizeof(buffer) - z.s.avail_out;
        // The limit is checked before appending. Example with maxOutput 100000: after one full
        // slice out holds 65536, the next produces 65536, and 131072 exceeds the limit, so the
        // result is nullopt.
        if (out.size() + produced > maxOutput) {
            return std::nullopt;
        }
        out.append(buffer, produced);
        if (rc == Z_STREAM_END) {
            return out;
        }
        // No output with all input consumed means the stream stopped before its end marker; any
        // other zlib code, such as Z_BUF_ERROR or Z_DATA_ERROR, is also a failure.
        if (rc != Z_OK || (produced == 0 && z.s.avail_in == 0)) {
            return std::nullopt;  // damaged or truncated
        }
    }
}

std::string GzipCompress(std::string_view bytes) {
    ZStream z;
    z.inflating = false;
    // Window bits 16 + MAX_WBITS write a gzip header and trailer; the level favours speed, and
    // memory level 9 is the largest.
    if (deflateInit2(&z.s, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        return {};
    }
    z.open = true;
    // deflateBound plus slack for the gzip wrapper lets Z_FINISH finish in one call; anything else
    // returns an empty string.
    std::string out(deflateBound(&z.s, bytes.size()) + 64, '\0');
    z.s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.s.avail_in = static_cast<uInt>(bytes.size());
    z.s.next_out = reinterpret_cast<Bytef*>(out.data());
    z.s.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z.s, Z_FINISH) != Z_STREAM_END) {
        return {};
    }
    // total_out is the true compressed size within the oversized buffer.
    out.resize(z.s.total_out);
    return out;
}

}  // namespace zv::net
