/*
 * Builds multipart/form-data bodies as a list of segments, so file content is referred to by path
 * and size instead of being loaded. DrawBoundary picks a boundary that no text value contains.
 * ComposeMultipart walks the form's items in name order and emits text, memory and file parts.
 * PartBytes gives the content size that decides large-body mode. Each append keeps body.length
 * equal to the bytes that will be sent.
 */
#include "net/http_body.h"

#include <random>

namespace zv::net {
namespace {

// Indexed by random() % 62, so only the 62 letters and digits are picked and the array's NUL never
// is.
constexpr char kBoundaryChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Text fields get no Content-Type or Content-Length line, unlike the parts written by PartHeader.
std::string TextPart(const HttpItem& item, const std::string& boundary) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + item.name +
           "\"\r\n\r\n" + item.value + "\r\n";
}

void AppendText(HttpBody& body, std::string text) {
    body.length += text.size();
    // Text that follows text is merged into the same segment, so a body alternates between one
    // text run and one file segment.
    if (!body.segments.empty() && !body.segments.back().IsFile()) {
        body.segments.back().text += text;
    } else {
        body.segments.push_back(BodySegment{std::move(text), {}, 0});
    }
}

void AppendPart(HttpBody& body, const HttpItem& item, const std::string& boundary) {
    AppendText(body, PartHeader(item, boundary));
    if (item.kind == ItemKind::File) {
        body.segments.push_back(BodySegment{{}, item.localPath, item.length});
        // The file counts with the length recorded when it was added, not with its size at sending
        // time.
        body.length += item.length;
    } else {
        AppendText(body, item.data);
    }
    AppendText(body, "\r\n");
}

}  // namespace

std::string DrawBoundary(const CHttpDataSub& form, unsigned seed) {
    // A given seed always yields the same sequence of boundaries, which is what a fixed
    // boundarySeed relies on.
    std::minstd_rand0 random(seed);
    for (;;) {
        std::string boundary = "--";
        for (int i = 0; i < 16; ++i) {
            boundary.push_back(kBoundaryChars[random() % 62]);
        }
        bool clash = false;
        for (const auto& [name, item] : form.Items()) {
            // Only the values of text items are searched; a clash draws a fresh boundary from the
            // same generator.
            if (item.kind == ItemKind::Text && item.value.find(boundary) != std::string::npos) {
                clash = true;
                break;
            }
        }
        if (!clash) {
            return boundary;
        }
    }
}

std::string PartHeader(const HttpItem& item, const std::string& boundary) {
    const std::string type =
        item.contentType.empty() ? "application/octet-stream" : item.contentType;
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + item.name +
           "\"; filename=\"" + item.value + "\"\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(item.length) + "\r\n\r\n";
}

std::uint64_t PartBytes(const CHttpDataSub& form) {
    std::uint64_t sum = 0;
    for (const auto& [name, item] : form.Items()) {
        // Part headers and delimiters are not counted, so this is a content sum only.
        sum += item.kind == ItemKind::Text ? item.value.size() : item.length;
    }
    return sum;
}

HttpBody ComposeMultipart(const CHttpDataSub& form, const std::string& boundary, bool largeBody) {
    HttpBody body;
    body.multipart = true;
    std::vector<const HttpItem*> streamed;
    for (const auto& [name, item] : form.Items()) {
        if (item.kind == ItemKind::Text) {
            AppendText(body, TextPart(item, boundary));
        } else if (largeBody && item.kind == ItemKind::File) {
            // In large-body mode file parts move to the end, while memory parts stay in name order
            // with the text parts.
            streamed.push_back(&item);  // sent after the in-memory parts
        } else {
            AppendPart(body, item, boundary);
        }
    }
    for (const HttpItem* item : streamed) {
        AppendPart(body, *item, boundary);
    }
    // The closing delimiter is the last byte of the body; no CR LF follows it.
    AppendText(body, "--" + boundary + "--");
    return body;
}

}  // namespace zv::net
